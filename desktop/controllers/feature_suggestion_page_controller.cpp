/*
 * Runs the form for suggesting a feature, the detail dialog and the votes, and hands the sending
 * to FeatureSuggestionController. The dialogs are described by a request whose confirm callback
 * comes back to this controller, checks the form or starts the vote, and then closes the dialog.
 * The invokable methods start coroutine tasks and return at once, so a screen never waits for the
 * service. Because an answer can arrive after the controller is gone, callbacks and the sending
 * task hold it through a QPointer.
 */
#include "controllers/feature_suggestion_page_controller.h"

#include "data_controllers/feature_suggestion_controller.h"
#include "global_components/dialog_presenter.h"
#include "helpers/detach.h"
#include "router/route_names.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSuggestions, "brivane.suggestions")

namespace brivane {

namespace {
const RecordList<FeatureSuggestion> kNoSuggestions;

QString tr_(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}
} // namespace

// The fields and the form key are children of this object and are deleted with it. Registering the
// validators here lets one validate() call check both fields.
FeatureSuggestionPageController::FeatureSuggestionPageController()
    : m_suggestions(Get::find<FeatureSuggestionController>())
    , m_title(new TextInputController(this))
    , m_description(new TextInputController(this))
    , m_suggestFormKey(new FormKey(this))
{
    m_suggestFormKey->addField(m_title, &FeatureSuggestionPageController::validateTitle);
    m_suggestFormKey->addField(m_description, &FeatureSuggestionPageController::validateDescription);
    // Passed on as this controller's own signal, so screens can bind to isLoading without knowing
    // the data controller.
    if (m_suggestions)
        connect(m_suggestions, &FeatureSuggestionController::isLoadingChanged, this,
                &FeatureSuggestionPageController::isLoadingChanged);
}

bool FeatureSuggestionPageController::isLoading() const
{
    return m_suggestions && m_suggestions->isLoading();
}

const RecordList<FeatureSuggestion> &FeatureSuggestionPageController::suggestions() const
{
    return m_suggestions ? m_suggestions->suggestions() : kNoSuggestions;
}

RecordListModelBase *FeatureSuggestionPageController::suggestionsModel() const
{
    return m_suggestions ? m_suggestions->suggestionsModel() : nullptr;
}

// Spaces count, as nothing is trimmed: "ab" has size 2 and gets the message, "abc" has size 3 and
// passes.
QString FeatureSuggestionPageController::validateTitle(const QString &title)
{
    return title.size() > 2 ? QString() : tr_("enterMoreLetter3");
}

// A text of 14 characters still gets the message; 15 is the shortest that passes.
QString FeatureSuggestionPageController::validateDescription(const QString &description)
{
    return description.size() > 14 ? QString() : tr_("enterMoreLetter15");
}

void FeatureSuggestionPageController::showSuggestFeature()
{
    // Messages of an earlier attempt would greet the user before typing.
    m_suggestFormKey->clearErrors();
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = tr_("suggestFeature");
    request->contentComponent = QStringLiteral("SuggestFeatureForm");
    request->confirmText = tr_("suggestTheFeature");
    request->analyticsName = QStringLiteral("Suggest New Feature");
    request->width = desktopDialogWidth();
    // The dialog keeps this callback and may outlive the controller, so it must not hold a bare
    // this.
    QPointer self(this);
    request->confirm = [self] {
        qCDebug(lcSuggestions).noquote() << "onConfirm";
        // A form that fails its rules stays open with its messages, so the
        // user sees what to fix instead of losing the suggestion silently.
        if (!self || !self->m_suggestFormKey->validate())
            return;
        // Only starts the sending; the dialog then closes without waiting for the answer.
        self->suggestFeature();
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    };
    showCommonDialog(std::move(request));
}

QCoro::Task<bool> FeatureSuggestionPageController::suggestFeatureTask()
{
    // Validation runs again because the task can also be started without the dialog. It comes
    // before the busy test, so the messages appear even while an earlier suggestion is on its way;
    // the busy test then stops a second sending.
    if (!m_suggestFormKey->validate() || m_suggestFormKey->busy() || !m_suggestions)
        co_return false;
    QPointer self(this);
    m_suggestFormKey->setBusy(true);
    const ApiResult<bool> outcome = co_await m_suggestions->suggestFeature(m_title->text(), m_description->text());
    // The controller may have been deleted during the wait, and its members must not be touched
    // then. The outcome belongs to the coroutine, so it can still be returned.
    if (self)
        m_suggestFormKey->setBusy(false);
    co_return outcome.ok();
}

// Uses no member after the wait, so unlike suggestFeatureTask it needs no QPointer.
QCoro::Task<bool> FeatureSuggestionPageController::voteSuggestionTask(qint64 id)
{
    if (!m_suggestions)
        co_return false;
    const ApiResult<qint64> outcome = co_await m_suggestions->voteSuggestion(id);
    co_return outcome.ok();
}

// The task's result is dropped here; a caller that needs it awaits suggestFeatureTask instead.
void FeatureSuggestionPageController::suggestFeature()
{
    detach(suggestFeatureTask(), "sending a suggestion");
}

void FeatureSuggestionPageController::voteSuggestion(qint64 id)
{
    qCDebug(lcSuggestions).noquote() << "voted";
    detach(voteSuggestionTask(id), "voting for a suggestion");
}

// Looks the id up in the current list and opens nothing if it is no longer there.
void FeatureSuggestionPageController::showSuggestionDetail(qint64 id)
{
    const auto &list = suggestions();
    const auto it = std::find_if(list.begin(), list.end(), [id](const auto &s) { return s && s->id == id; });
    if (it == list.end())
        return;
    auto request = std::make_shared<CommonDialogRequest>();
    // Title and text are copied into the request, so the dialog does not depend on the list
    // staying as it is.
    request->title = (*it)->title.value_or(QString());
    request->contentText = (*it)->description.value_or(QString());
    request->contentProperties = {{QStringLiteral("maximumLineCount"), 20}};
    request->confirmText = tr_("supportFeature");
    request->analyticsName = tr_("suggestFeatureDetail");
    request->width = desktopDialogWidth();
    QPointer self(this);
    // Captures the id and not the record, so the vote still names the right suggestion if the list
    // is reloaded while the dialog is open. If the controller is gone, no vote is sent but the
    // dialog still closes.
    request->confirm = [self, id] {
        if (self)
            detach(self->voteSuggestionTask(id), "voting for a suggestion");
        qCDebug(lcSuggestions).noquote() << "onConfirm";
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    };
    showCommonDialog(std::move(request));
}

void FeatureSuggestionPageController::backToDashboard()
{
    Router::instance().replaceAll(Routes::dashboard);
}

void FeatureSuggestionPageBinding::dependencies()
{
    Get::lazyPut<FeatureSuggestionPageController>();
}

} // namespace brivane
