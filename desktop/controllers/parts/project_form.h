#pragma once

#include "app_export.h"
#include "global_components/form_key.h"
#include "global_components/text_input_controller.h"
#include "model/billing.h"
#include "model/project/project.h"
#include "services/api.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace brivane {

// One open project form (create or edit): its inputs, its choices, the
// contract kind they make, and the rules checked before anything is sent.
// The project page makes one when a form screen opens and drops it when
// that screen closes, so no client, date or currency picked in one form is
// found in the next.
class BRIVANE_APP_EXPORT ProjectForm : public QObject
{
    Q_OBJECT

public:
    explicit ProjectForm(QObject *parent = nullptr);

    [[nodiscard]] TextInputController *name() const { return m_name; }
    [[nodiscard]] TextInputController *amount() const { return m_amount; }
    [[nodiscard]] TextInputController *notes() const { return m_notes; }
    [[nodiscard]] ChoiceInputController *clientChoice() const { return m_clientChoice; }
    [[nodiscard]] ChoiceInputController *contractChoice() const { return m_contractChoice; }
    [[nodiscard]] ChoiceInputController *currencyChoice() const { return m_currencyChoice; }
    [[nodiscard]] ChoiceInputController *statusChoice() const { return m_statusChoice; }
    [[nodiscard]] ChoiceInputController *startDateChoice() const { return m_startDateChoice; }
    [[nodiscard]] ChoiceInputController *endDateChoice() const { return m_endDateChoice; }
    // How the project's time is billed: rounding mode, interval and scope,
    // and whether its work is billable by default.
    [[nodiscard]] ChoiceInputController *roundingModeChoice() const { return m_roundingModeChoice; }
    [[nodiscard]] ChoiceInputController *roundingMinutesChoice() const { return m_roundingMinutesChoice; }
    [[nodiscard]] ChoiceInputController *roundingScopeChoice() const { return m_roundingScopeChoice; }
    [[nodiscard]] ChoiceInputController *billableChoice() const { return m_billableChoice; }
    [[nodiscard]] FormKey *createKey() const { return m_createKey; }
    [[nodiscard]] FormKey *editKey() const { return m_editKey; }

    // "Hourly" or "Fixed": what the amount is.
    [[nodiscard]] QString contractType() const { return m_contractType; }
    void setContractType(const QString &value);

    // The choices as the controls leave them.
    [[nodiscard]] std::optional<QDateTime> startDate() const { return m_startDate; }
    [[nodiscard]] std::optional<QDateTime> endDate() const { return m_endDate; }
    [[nodiscard]] std::optional<QString> currencySymbol() const { return m_currencySymbol; }
    [[nodiscard]] std::optional<qint64> clientId() const { return m_clientId; }

    // The edit form, once filled from its project, is not filled again.
    [[nodiscard]] bool filled() const { return m_filled; }
    // A client that is no longer listed is not offered as the choice: the
    // choice stays empty and must be made again. `billing` is the rule the
    // project is billed by now.
    void fill(const Project &project, bool clientListed, const ProjectBilling &billing);
    // The billing rule as the form shows it, for the project `projectId`.
    [[nodiscard]] ProjectBilling billingRule(qint64 projectId) const;
    // The user changed the rule from the one the form was filled with. Only
    // then is it sent: a form filled before the rules were read never
    // writes its defaults over a stored rule.
    [[nodiscard]] bool billingChanged() const { return !billingRule(0).sameRule(m_shownBilling); }
    // The rules were read again: a filled edit form the user has not
    // changed shows the project's rule as it now is.
    void refreshBilling(const ProjectBilling &billing);
    // Whoever starts a save, a rate or budget that is no number in the
    // interface language's form is never stored as some other number.
    [[nodiscard]] bool amountAccepted() const;
    // A new Active project from what is typed and chosen.
    [[nodiscard]] RecordPtr<Project> newProject() const;
    // What is typed and chosen, written over `project`.
    void applyTo(Project &project) const;

    // The amount input as a number in the interface language's form;
    // anything else (refused by the form's rule) counts as empty.
    [[nodiscard]] static std::optional<double> readAmount(const QString &text);

Q_SIGNALS:
    void contractTypeChanged(const QString &contractType);

private:
    void onChoiceChanged();
    void showBilling(const ProjectBilling &billing);

    TextInputController *m_name;
    TextInputController *m_amount;
    TextInputController *m_notes;
    ChoiceInputController *m_clientChoice;
    ChoiceInputController *m_contractChoice;
    ChoiceInputController *m_currencyChoice;
    ChoiceInputController *m_statusChoice;
    ChoiceInputController *m_startDateChoice;
    ChoiceInputController *m_endDateChoice;
    ChoiceInputController *m_roundingModeChoice;
    ChoiceInputController *m_roundingMinutesChoice;
    ChoiceInputController *m_roundingScopeChoice;
    ChoiceInputController *m_billableChoice;
    FormKey *m_createKey;
    FormKey *m_editKey;
    QString m_contractType = QStringLiteral("Hourly");
    std::optional<QDateTime> m_startDate;
    std::optional<QDateTime> m_endDate;
    std::optional<QString> m_currencySymbol;
    std::optional<qint64> m_clientId;
    bool m_filled = false;
    ProjectBilling m_shownBilling;
};

} // namespace brivane
