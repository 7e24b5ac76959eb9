#pragma once

#include "global_components/form_key.h"
#include "global_components/form_rules.h"
#include "helpers/detach.h"
#include "router/route_names.h"
#include "router/router.h"
#include "services/api.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QPointer>

namespace brivane {

Q_DECLARE_LOGGING_CATEGORY(lcFormFlow)

// A submit button: nothing while the form's save is in flight or one of its
// rules fails (the form then says which); else `start()` begins the save.
template <typename Start>
void submitForm(FormKey *form, Start start, const char *what)
{
    if (form->busy() || !form->validate())
        return;
    detach(start(), what);
}

// The save of a form, whose outcome the caller decides by: the form is busy
// and without its earlier message while it runs, and a save that was not
// stored says why on the form (which keeps what was typed).
template <typename T>
QCoro::Task<ApiResult<T>> saveForm(QPointer<FormKey> form, QCoro::Task<ApiResult<T>> save, const char *what)
{
    if (form) {
        form->setBusy(true);
        form->setSaveError(QString());
    }
    ApiResult<T> outcome = co_await std::move(save);
    if (form)
        form->setBusy(false);
    if (!outcome.ok()) {
        qCInfo(lcFormFlow) << what << "was not stored:" << outcome.error().message;
        if (form)
            form->setSaveError(form_rules::saveFailure(outcome.error()));
    }
    co_return outcome;
}

// A create form's save: while it runs the page shows it is busy
// (`loading`); once stored, the list of its kind with the dashboard under
// it. The navigation may remove the route that owns the page: nothing of
// the page is touched after it.
template <typename T, typename Loading>
QCoro::Task<void> saveNewThenList(QObject *page, Loading loading, FormKey *form, QCoro::Task<ApiResult<T>> save,
                                  const QString &list, const char *what)
{
    QPointer guard(page);
    loading(true);
    const ApiResult<T> outcome = co_await saveForm(QPointer<FormKey>(form), std::move(save), what);
    if (!guard)
        co_return;
    loading(false);
    if (outcome.ok())
        Router::instance().pushUntil(list, Routes::dashboard);
}

} // namespace brivane
