/*
 * Holds the inputs of a project form and carries values between them and a Project or
 * ProjectBilling. The create and the edit key check the same controls, the edit key adding the
 * status. Changes to the client, contract, currency and date choices are copied into members by a
 * signal, and a save reads those members; texts, status and billing are read from the controls.
 * For an edit the contract type has to be set before fill(), which shows the type already held
 * rather than working it out from the project.
 */
#include "controllers/parts/project_form.h"

#include "data_controllers/record_ids.h"
#include "global_components/form_rules.h"
#include "helpers/locale_number.h"
#include "model/fields.h"

namespace brivane {

ProjectForm::ProjectForm(QObject *parent)
    : QObject(parent)
    , m_name(new TextInputController(this))
    , m_amount(new TextInputController(this))
    , m_notes(new TextInputController(this))
    , m_clientChoice(new ChoiceInputController(this))
    , m_contractChoice(new ChoiceInputController(this))
    , m_currencyChoice(new ChoiceInputController(this))
    , m_statusChoice(new ChoiceInputController(this))
    , m_startDateChoice(new ChoiceInputController(this))
    , m_endDateChoice(new ChoiceInputController(this))
    , m_roundingModeChoice(new ChoiceInputController(this))
    , m_roundingMinutesChoice(new ChoiceInputController(this))
    , m_roundingScopeChoice(new ChoiceInputController(this))
    , m_billableChoice(new ChoiceInputController(this))
    , m_createKey(new FormKey(this))
    , m_editKey(new FormKey(this))
{
    // The forms' rules: a name within the service's limit, each drop-down
    // chosen, a rate or budget in the interface language's form (0 or more,
    // optional), notes within the limit, and a start not after the end. The
    // dates stay optional: a date field shows no date until one is picked,
    // so what it shows is always what the form saves.
    const FormKey::ValueRule endNotBeforeStart = [this](const QVariant &end) {
        // The start date is read when the rule runs, not when it is made, so the check uses the
        // date then shown. A missing date reaches dateOrder() as an empty optional.
        const QVariant start = m_startDateChoice->value();
        auto date = [](const QVariant &v) {
            return v.isValid() && !v.isNull() ? std::optional<QDateTime>(v.toDateTime()) : std::nullopt;
        };
        return form_rules::dateOrder(date(start), date(end));
    };
    for (FormKey *form : {m_createKey, m_editKey}) {
        form->addField(m_name, form_rules::text(form_rules::kNameMax, true));
        form->addChoice(m_clientChoice, FormKey::required());
        form->addChoice(m_contractChoice, FormKey::required());
        form->addField(m_amount, form_rules::amount(form_rules::Amount::ZeroAllowed));
        form->addChoice(m_currencyChoice, FormKey::required());
        form->addChoice(m_startDateChoice, {});
        form->addChoice(m_endDateChoice, endNotBeforeStart);
        form->addField(m_notes, form_rules::text(form_rules::kNoteMax));
    }
    m_editKey->addChoice(m_statusChoice, FormKey::required());
    // A new project starts with the rule of a project that has none: every
    // minute counted, billable. The rounding choices only ever hold values
    // the service accepts; the rule still checks them, whoever set them.
    const FormKey::ValueRule mode = [](const QVariant &v) {
        return ProjectBilling::validMode(v.toString()) ? QString() : FormKey::requiredMessage();
    };
    const FormKey::ValueRule minutes = [](const QVariant &v) {
        return ProjectBilling::validMinutes(v.toInt()) ? QString() : FormKey::requiredMessage();
    };
    const FormKey::ValueRule scope = [](const QVariant &v) {
        return ProjectBilling::validScope(v.toString()) ? QString() : FormKey::requiredMessage();
    };
    for (FormKey *form : {m_createKey, m_editKey}) {
        form->addChoice(m_roundingModeChoice, mode);
        form->addChoice(m_roundingMinutesChoice, minutes);
        form->addChoice(m_roundingScopeChoice, scope);
        form->addChoice(m_billableChoice, FormKey::required());
    }
    // Shown before markClean(), so that these defaults belong to the create form's starting state
    // instead of counting as something the user changed.
    showBilling(ProjectBilling{});
    m_createKey->markClean();
    // One slot serves all five and reads them afresh, so it needs no sender. Status and billing
    // are left out because their controls are read directly at saving.
    for (ChoiceInputController *choice : {m_clientChoice, m_contractChoice, m_currencyChoice, m_startDateChoice,
                                          m_endDateChoice})
        connect(choice, &ChoiceInputController::valueChanged, this, &ProjectForm::onChoiceChanged);
}

void ProjectForm::setContractType(const QString &value)
{
    if (m_contractType == value)
        return;
    m_contractType = value;
    Q_EMIT contractTypeChanged(m_contractType);
}

// The selections follow what the form's controls show.
void ProjectForm::onChoiceChanged()
{
    auto dateOf = [](ChoiceInputController *choice) -> std::optional<QDateTime> {
        const QDateTime date = choice->value().toDateTime();
        return choice->hasValue() && date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
    };
    m_startDate = dateOf(m_startDateChoice);
    m_endDate = dateOf(m_endDateChoice);
    m_currencySymbol = m_currencyChoice->hasValue() ? std::optional<QString>(m_currencyChoice->value().toString())
                                                    : std::nullopt;
    m_clientId = m_clientChoice->hasValue() ? std::optional<qint64>(m_clientChoice->value().toLongLong())
                                            : std::nullopt;
    if (m_contractChoice->hasValue())
        setContractType(m_contractChoice->value().toString());
}

void ProjectForm::showBilling(const ProjectBilling &billing)
{
    // This copy is what billingChanged() compares the controls with, so it must move together with
    // them; otherwise a rule shown by the program would look like the user's own edit.
    m_shownBilling = billing;
    m_roundingModeChoice->setValue(billing.roundingMode);
    m_roundingMinutesChoice->setValue(billing.roundingMinutes);
    m_roundingScopeChoice->setValue(billing.roundingScope);
    m_billableChoice->setValue(billing.billableDefault);
}

void ProjectForm::refreshBilling(const ProjectBilling &billing)
{
    // Any unsaved edit in the form, even to the name alone, holds back the new rule, so that
    // nothing the user is working on is replaced or marked clean.
    if (!m_filled || m_editKey->hasChanges() || billing.sameRule(m_shownBilling))
        return;
    showBilling(billing);
    m_editKey->markClean();
}

ProjectBilling ProjectForm::billingRule(qint64 projectId) const
{
    ProjectBilling rule;
    rule.projectId = projectId;
    rule.roundingMode = m_roundingModeChoice->value().toString();
    rule.roundingMinutes = m_roundingMinutesChoice->value().toInt();
    rule.roundingScope = m_roundingScopeChoice->value().toString();
    rule.billableDefault = m_billableChoice->value().toBool();
    return rule;
}

// clientListed may be true only when the project has a client id, as the id is then dereferenced.
// The method does not check filled() itself, so a second call would overwrite what was typed.
void ProjectForm::fill(const Project &p, bool clientListed, const ProjectBilling &billing)
{
    m_filled = true;
    m_name->setText(p.name.value_or(QString()));
    // The amount alone, in the interface language's form.
    const std::optional<double> amount = p.hourlyRate ? p.hourlyRate : p.totalBudget;
    // The rate wins if both are set: with a rate of 50 and a budget of 1000 the input shows 50.
    m_amount->setText(amount ? LocaleNumber::write(*amount) : QString());
    m_notes->setText(p.privateNote.value_or(QString()));
    if (clientListed)
        m_clientChoice->setValue(*p.clientId);
    else
        m_clientChoice->clear();
    m_contractChoice->setValue(m_contractType);
    if (p.currencySymbol && !p.currencySymbol->isEmpty())
        m_currencyChoice->setValue(*p.currencySymbol);
    else
        m_currencyChoice->clear();
    // A missing date is not cleared here, which relies on the date controls still being empty when
    // the form is filled.
    if (p.startDate)
        m_startDateChoice->setValue(*p.startDate);
    if (p.endDate)
        m_endDateChoice->setValue(*p.endDate);
    m_statusChoice->setValue(p.status == ProjectStatus::passive ? QStringLiteral("Passive") : QStringLiteral("Active"));
    showBilling(billing);
    // Last, once every control has its value, so that the filled form counts as unchanged and
    // refreshBilling() may still update it.
    m_editKey->clearErrors();
    m_editKey->markClean();
}

bool ProjectForm::amountAccepted() const
{
    // The same rule as the form keys use, run here on the amount alone. Setting the message also
    // clears an earlier error when the amount is good.
    const QString message = form_rules::amount(form_rules::Amount::ZeroAllowed)(m_amount->text());
    m_amount->setErrorText(message);
    return message.isEmpty();
}

std::optional<double> ProjectForm::readAmount(const QString &text)
{
    return LocaleNumber::read(text).value;
}

RecordPtr<Project> ProjectForm::newProject() const
{
    auto project = std::make_shared<Project>();
    project->id = kPlaceholderId;
    project->status = ProjectStatus::active;
    project->name = m_name->text();
    project->clientId = m_clientId;
    project->startDate = m_startDate;
    project->endDate = m_endDate;
    if (const std::optional<double> amount = readAmount(m_amount->text())) {
        if (m_contractType == QLatin1String("Hourly"))
            project->hourlyRate = amount;
        else if (m_contractType == QLatin1String("Fixed"))
            project->totalBudget = amount;
    }
    project->currencySymbol = m_currencySymbol;
    project->privateNote = m_notes->text();
    return project;
}

// Name and notes are written even when empty, while an empty choice or amount leaves the target's
// value alone. So a client no longer listed, whose choice fill() cleared, stays on the target
// unless another is chosen.
void ProjectForm::applyTo(Project &target) const
{
    target.name = m_name->text();
    if (m_clientId)
        target.clientId = m_clientId;
    if (m_startDate)
        target.startDate = m_startDate;
    if (m_endDate)
        target.endDate = m_endDate;
    if (const std::optional<double> amount = readAmount(m_amount->text())) {
        // The other field is reset because fill() prefers the rate: a project changed from an
        // hourly 40 to a fixed 500 would otherwise show 40 when next edited.
        if (m_contractType == QLatin1String("Hourly")) {
            target.hourlyRate = amount;
            target.totalBudget.reset();
        } else if (m_contractType == QLatin1String("Fixed")) {
            target.totalBudget = amount;
            target.hourlyRate.reset();
        }
    }
    if (m_currencySymbol)
        target.currencySymbol = m_currencySymbol;
    if (m_statusChoice->hasValue())
        target.status = projectStatusFromJson(m_statusChoice->value().toString());
    target.privateNote = m_notes->text();
}

} // namespace brivane
