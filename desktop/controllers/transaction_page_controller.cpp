/*
 * Drives the transaction list, create and edit screens. One form part at a time holds the input; a
 * property read, a create or edit request replaces or reaches it, and both saves read from it. A
 * save checks the form, marks the controller busy, builds a transaction object, waits for the
 * transaction controller and then either shows the error in the form or goes to the list. The data
 * controllers come from the registry and may be null, so lookups fall back to empty results. Since
 * a save suspends, the controller and the form are checked again after the wait.
 */
#include "controllers/transaction_page_controller.h"

#include "controllers/dashboard_page_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/currency_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/transaction_controller.h"
#include "global_components/dialog_presenter.h"
#include "global_components/discard_dialog.h"
#include "global_components/form_rules.h"
#include "helpers/detach.h"
#include "router/route_names.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"
#include "translations.h"

#include <QLocale>
#include <QPointer>

namespace brivane {

namespace {
// Stand in for the lists when a data controller is null. The accessors below return references, so
// these must outlive every caller, which a local empty list would not.
const RecordList<Currency> kNoCurrencies;
const RecordList<Project> kNoProjects;
const RecordList<TransactionObject> kNoTransactions;

// Both saves end here, so a created and an edited transaction land on the same route.
void openTransactionList()
{
    Router::instance().pushUntil(Routes::transactionList, Routes::dashboard);
}
} // namespace

QString decimalText(double value)
{
    // The shortest form drops a zero fraction: 3800 gives "3800" and gets ".0" added, while 12.5
    // gives "12.5" and stays. Infinity and NaN have no point either and are left as they are,
    // since "inf.0" would not be a number.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

TransactionPageController::TransactionPageController()
    : m_projectController(Get::find<ProjectController>())
    , m_transactionController(Get::find<TransactionController>())
    , m_currencyController(Get::find<CurrencyController>())
{
    // The client list must be there for the project choices' labels.
    Q_UNUSED(Get::find<ClientController>());
    // The labels in the drop-down items are translated when they are read, so a language change
    // has to make QML read them again.
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, &TransactionPageController::itemsChanged);
}

void TransactionPageController::onInit()
{
    Controller::onInit();
    if (m_projectController) {
        // The revision goes up before the signal, so a binding evaluated by itemsChanged already
        // sees the new number and looks its project name up again.
        connect(m_projectController->projectsModel(), &RecordListModelBase::changed, this, [this] {
            ++m_projectsRevision;
            Q_EMIT itemsChanged();
        });
    }
    if (!m_currencyController)
        return;
    // A list that arrives late gives an open form its default currency.
    connect(m_currencyController, &CurrencyController::currenciesChanged, this, [this] {
        // Announced even for an empty list, so that the drop-down also empties.
        Q_EMIT itemsChanged();
        if (m_form && !currencies().empty())
            m_form->selectFirstCurrency();
    });
}

// Order matters here: the old form is scheduled for deletion, the new one takes its place, and
// only then do the signals go out, so a binding that reads the form properties gets the new form.
TransactionFormPart *TransactionPageController::openForm(QObject *screen, bool announce)
{
    // Deferred, because this call may come from a handler of the old form that is still running.
    if (m_form)
        m_form->deleteLater();
    m_form = new TransactionFormPart(m_currencyController, this);
    // A form opened while a save is under way starts out busy like the controller; setLoading only
    // reaches the form that is open when it is called.
    m_form->key()->setBusy(m_loading);
    // Cleared with each new form, so a miss from an earlier edit request does not show on this
    // one. A caller that wants it set must do so after this call.
    m_targetMissing = false;
    connect(m_form, &TransactionFormPart::changed, this, &TransactionPageController::formChanged);
    // The form lives as long as its screen. Nothing is announced when it
    // goes: the screen that showed it is going too.
    if (screen)
        connect(screen, &QObject::destroyed, m_form, &QObject::deleteLater);
    if (!announce)
        return m_form;
    Q_EMIT formOpened();
    Q_EMIT targetTransactionChanged();
    Q_EMIT formChanged();
    return m_form;
}

// Gives the getters and setters a form in any case. It is const because property getters call it,
// yet it may create the form, hence the cast. A form made here has no screen to go with, so it
// stays until another replaces it or the controller goes.
TransactionFormPart *TransactionPageController::reached() const
{
    if (!m_form)
        return const_cast<TransactionPageController *>(this)->openForm(nullptr, false);
    return m_form;
}

RecordPtr<TransactionObject> TransactionPageController::targetTransaction() const
{
    return m_form ? m_form->target() : nullptr;
}

// A form with a target is Ready even if the flag was set before. A create form has neither target
// nor flag and therefore reads as Loading.
TransactionPageController::EditStatus TransactionPageController::editStatus() const
{
    if (m_form && m_form->target())
        return EditStatus::Ready;
    return m_form && m_targetMissing ? EditStatus::Missing : EditStatus::Loading;
}

const RecordList<Currency> &TransactionPageController::currencies() const
{
    return m_currencyController ? m_currencyController->currencies() : kNoCurrencies;
}

const RecordList<Project> &TransactionPageController::projects() const
{
    return m_projectController ? m_projectController->projects() : kNoProjects;
}

const RecordList<TransactionObject> &TransactionPageController::transactions() const
{
    return m_transactionController ? m_transactionController->transactions() : kNoTransactions;
}

RecordListModelBase *TransactionPageController::transactionsModel() const
{
    return m_transactionController ? m_transactionController->transactionsModel() : nullptr;
}

RecordListModelBase *TransactionPageController::projectsModel() const
{
    return m_projectController ? m_projectController->projectsModel() : nullptr;
}

// Empty without a target. With one, all six keys are present and an unset field is a variant made
// from an empty optional, so QML can tell a missing record from a missing value.
QVariantMap TransactionPageController::targetTransactionData() const
{
    const RecordPtr<TransactionObject> target = targetTransaction();
    if (!target)
        return {};
    const TransactionObject &t = *target;
    return {
        {QStringLiteral("transactionId"), optionalToVariant(t.id)},
        {QStringLiteral("name"), optionalToVariant(t.name)},
        {QStringLiteral("price"), optionalToVariant(t.price)},
        {QStringLiteral("projectId"), optionalToVariant(t.projectId)},
        {QStringLiteral("date"), optionalToVariant(t.date)},
        {QStringLiteral("currencyId"), t.currency ? optionalToVariant(t.currency->id) : QVariant()},
    };
}

QString TransactionPageController::targetTransactionKey() const
{
    const RecordPtr<TransactionObject> target = targetTransaction();
    // Text keeps the id exact in QML, where a JavaScript number loses whole-number precision above
    // 2^53.
    return target && target->id ? QString::number(*target->id) : QString();
}

// The value is the fixed English word the form works with, and only the label follows the
// language, so switching language does not disturb a choice already made.
QVariantList TransactionPageController::typeItems() const
{
    return {
        QVariantMap{{QStringLiteral("value"), QStringLiteral("Income")},
                    {QStringLiteral("label"), allTranslations().text(QStringLiteral("income"))}},
        QVariantMap{{QStringLiteral("value"), QStringLiteral("Outcome")},
                    {QStringLiteral("label"), allTranslations().text(QStringLiteral("outcome"))}},
    };
}

QVariantList TransactionPageController::statusItems() const
{
    QVariantList items;
    // The lower-case status doubles as the translation key: "Paid" keeps the value "Paid" and
    // takes its label from the text "paid". A status added to statusOptions needs a text under
    // such a key.
    for (const QString &status : statusOptions()) {
        items.append(QVariantMap{{QStringLiteral("value"), status},
                                 {QStringLiteral("label"), allTranslations().text(status.toLower())}});
    }
    return items;
}

QVariantList TransactionPageController::currencyItems() const
{
    QVariantList items;
    for (const auto &currency : currencies()) {
        // A choice is made by id, so an entry without one could not be selected. Skipping it means
        // a position in this list need not match the position in currencies().
        if (!currency || !currency->id)
            continue;
        items.append(QVariantMap{{QStringLiteral("currencyId"), *currency->id},
                                 {QStringLiteral("name"), currency->name.value_or(QString())}});
    }
    return items;
}

QVariantList TransactionPageController::projectItems() const
{
    QVariantList items;
    for (const auto &project : projects()) {
        // Left out for the same reason as a currency without an id; a project without a name
        // stays, with an empty label.
        if (!project || !project->id)
            continue;
        items.append(QVariantMap{{QStringLiteral("projectId"), *project->id},
                                 {QStringLiteral("name"), project->name.value_or(QString())}});
    }
    return items;
}

void TransactionPageController::setLoading(bool loading)
{
    if (assignIfDifferent(m_loading, loading))
        Q_EMIT isLoadingChanged(m_loading);
    // Passed on even when the controller's own flag did not change, so the open form cannot fall
    // out of step with it.
    if (m_form)
        m_form->key()->setBusy(loading);
}

void TransactionPageController::setSelectedDate(const QDateTime &date)
{
    reached()->dateChoice()->setValue(date);
}

void TransactionPageController::setSelectedProjectId(qint64 id)
{
    reached()->projectChoice()->setValue(QVariant::fromValue(id));
}

void TransactionPageController::setSelectedCurrencyId(qint64 id)
{
    reached()->selectCurrencyId(id);
}

void TransactionPageController::setSelectedCurrency(std::optional<Currency> currency)
{
    reached()->selectCurrency(std::move(currency));
}

void TransactionPageController::setSelectedStatus(const QString &status)
{
    reached()->statusChoice()->setValue(status);
}

void TransactionPageController::setSelectedType(const QString &type)
{
    reached()->typeChoice()->setValue(type);
}

std::optional<double> TransactionPageController::readPrice(const QString &text)
{
    return TransactionFormPart::readPrice(text);
}

void TransactionPageController::prepareCreateForm(QObject *screen)
{
    openForm(screen);
}

void TransactionPageController::prepareEditForm(QObject *screen, const QVariantMap &routeParameters)
{
    // The route carries the id as decimal text.
    bool isNumber = false;
    // Text such as "abc", or a missing parameter, leaves isNumber false. No lookup is made then,
    // and the screen reports Missing instead of searching for id 0.
    const qint64 id = routeParameters.value(QStringLiteral("transaction_id")).toString().toLongLong(&isNumber);
    RecordPtr<TransactionObject> target =
        isNumber && m_transactionController ? m_transactionController->findTransaction(id) : nullptr;
    TransactionFormPart *form = openForm(screen);
    // Has to come after openForm, which clears the flag, and before the move below, which takes
    // the pointer out of target.
    m_targetMissing = !target;
    form->edit(std::move(target));
    // openForm already sent this signal, but before the target and the flag were set. Without a
    // second one the screen would keep showing Loading.
    Q_EMIT targetTransactionChanged();
    notifyListeners();
}

void TransactionPageController::setTargetTransaction(qint64 transactionId)
{
    // Looked up before any form is opened, so an unlisted id leaves the present form and its input
    // alone.
    RecordPtr<TransactionObject> target =
        m_transactionController ? m_transactionController->findTransaction(transactionId) : nullptr;
    if (!target)
        return; // only reached from a listed entry
    openForm(nullptr)->edit(std::move(target));
    Q_EMIT targetTransactionChanged();
    notifyListeners();
}

// Returns false both without a form and without a currency, after showing the dialog. It is the
// last test in the save conditions, so the dialog appears only when the other checks have passed.
bool TransactionPageController::requireCurrency() const
{
    if (m_form && m_form->selectedCurrency())
        return true;
    // Without a currency the transaction cannot be built or stored. Saying so
    // beats a form that silently does nothing (the currency list failed to
    // load; the user can try again once it is there).
    MessageDialogOptions options;
    options.width = desktopDialogWidth();
    showMessageDialog(allTranslations().text(QStringLiteral("somethingWrong")),
                      allTranslations().text(QStringLiteral("currency")), options);
    return false;
}

QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> TransactionPageController::createTransactionTask()
{
    // A weak pointer, because the screen may close during the wait and take the form with it.
    QPointer<TransactionFormPart> form = m_form;
    // These exits come before setLoading(true), so a refused save leaves nothing busy behind.
    if (!form || !form->amountAccepted() || !requireCurrency())
        co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("the form is not complete")};
    setLoading(true);
    form->key()->setSaveError(QString());
    auto transaction = std::make_shared<TransactionObject>();
    transaction->id = kPlaceholderId;
    // The input is copied into the transaction before the wait, so typing that happens meanwhile
    // does not alter what is sent.
    form->writeInto(*transaction);
    QPointer self(this);
    // Starts as an error, so that without a transaction controller the caller gets a failure and
    // not an empty success.
    ApiResult<RecordPtr<TransactionObject>> outcome = ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no transaction list")};
    if (m_transactionController)
        outcome = co_await m_transactionController->createTransaction(transaction);
    // The coroutine goes on after the wait even if the controller was destroyed. From here only
    // locals may be used until this check has passed.
    if (!self)
        co_return outcome;
    setLoading(false);
    if (!outcome.ok()) {
        // The form says why and keeps what was typed.
        if (form)
            form->key()->setSaveError(form_rules::saveFailure(outcome.error()));
        co_return outcome;
    }
    // May remove the route that owns this controller: nothing follows.
    openTransactionList();
    co_return outcome;
}

QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> TransactionPageController::saveEditFormTask()
{
    QPointer<TransactionFormPart> form = m_form;
    // A create form has no target and is turned away here, so this task cannot store a new entry
    // by mistake.
    if (!form || !form->target() || !form->amountAccepted() || !requireCurrency())
        co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("the form is not complete")};
    setLoading(true);
    form->key()->setSaveError(QString());
    // The edits go out on a copy: the listed entry keeps what is stored
    // until the service has stored the new values.
    auto edited = std::make_shared<TransactionObject>(*form->target());
    form->writeInto(*edited);
    QPointer self(this);
    ApiResult<RecordPtr<TransactionObject>> outcome = ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no transaction list")};
    if (m_transactionController)
        outcome = co_await m_transactionController->updateClient(edited);
    if (!self)
        co_return outcome;
    // Comes before the form check: if the screen closed during the save, the controller must still
    // leave the busy state, or createTransaction and editProject would refuse every later save.
    setLoading(false);
    if (!form)
        co_return outcome; // its screen closed meanwhile
    if (!outcome.ok()) {
        form->key()->setSaveError(form_rules::saveFailure(outcome.error()));
        co_return outcome;
    }
    // The form takes over the stored values before the navigation, which may close its screen and
    // delete it.
    form->stored(outcome.value());
    // May remove the route that owns this controller: nothing follows.
    openTransactionList();
    co_return outcome;
}

// Quiet when validation fails: the form's key has the result and no save starts. The task runs up
// to its first wait within this call, so m_loading is already set when a second press arrives.
void TransactionPageController::createTransaction()
{
    if (m_loading)
        return; // one save at a time
    FormKey *key = createFormKey();
    // Switched on at the first attempt to save, before validating.
    key->setAutovalidate(true);
    if (!key->validate())
        return;
    detach(createTransactionTask(), "saving a new transaction");
}

void TransactionPageController::editProject()
{
    if (m_loading)
        return;
    FormKey *key = editFormKey();
    key->setAutovalidate(true);
    if (!key->validate())
        return;
    detach(saveEditFormTask(), "saving an edited transaction");
}

// The unnamed revision argument is not read. A QML binding passes projectsRevision there, which
// makes it run again when the project list changes.
QString TransactionPageController::projectName(const QVariant &projectId, int) const
{
    if (!projectId.isValid() || projectId.isNull() || !m_projectController)
        return {};
    const RecordPtr<Project> project = m_projectController->findProject(projectId.toLongLong());
    return project ? project->name.value_or(QString()) : QString();
}

// Translates first and capitalises after, word by word, so a text of several words gets a capital
// on each. Splitting and joining at single spaces leaves the spacing unchanged.
QString TransactionPageController::statusLabel(const QString &status, int) const
{
    const QString text = allTranslations().text(status.toLower());
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words)
        word = TransactionFormPart::capitalised(word);
    return words.join(QLatin1Char(' '));
}

void TransactionPageController::addTransaction()
{
    if (requireClientAndProject(NeededFor::transaction))
        Router::instance().push(Routes::createTransaction);
}

void TransactionPageController::openEdit(qint64 transactionId)
{
    Router::instance().push(Routes::editTransaction,
                            {{QStringLiteral("transaction_id"), QString::number(transactionId)}});
}

void TransactionPageController::confirmDelete(qint64 transactionId)
{
    MessageDialogOptions options;
    options.width = desktopDialogWidth();
    options.confirmButtonText = allTranslations().text(QStringLiteral("delete"));
    // The handler holds the data controller weakly and not this page, so a confirmation still
    // works if the page goes while the dialog is open, and does nothing if the data controller is
    // gone.
    QPointer<TransactionController> transactions = m_transactionController;
    options.onConfirm = [transactions, transactionId] {
        if (transactions)
            transactions->deleteTransaction(transactionId);
    };
    options.onCancel = [] {};
    showMessageDialog(allTranslations().text(QStringLiteral("deleteTransactionBody")),
                      allTranslations().text(QStringLiteral("deleteTransaction")), options);
}

void TransactionPageController::backToDashboard()
{
    Router::instance().replaceAll(Routes::dashboard);
}

void TransactionPageController::back()
{
    // An edit form with changes that are not stored asks before it goes.
    if (Router::instance().currentPath() == Routes::editTransaction && m_form && m_form->target()
        && m_form->key()->hasChanges()) {
        // The callback captures nothing, so it does not depend on this controller when the answer
        // comes.
        askDiscardChanges(this, [] { Router::instance().back(); });
        return;
    }
    Router::instance().back();
}

void TransactionPageBinding::dependencies()
{
    // Registered lazily, so the constructor's own lookups run when a screen first asks for the
    // controller and not when the route is set up.
    Get::lazyPut<TransactionPageController>();
}

} // namespace brivane
