#pragma once

#include "app_export.h"
#include "data_controllers/record_list_model.h"
#include "global_components/form_key.h"
#include "global_components/text_input_controller.h"
#include "model/feature_suggestion.h"
#include "services/index.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

namespace brivane {

class FeatureSuggestionController;

// The suggestion form (kept filled after the dialog closes) and the votes
// passed on to the suggestion list.
class BRIVANE_APP_EXPORT FeatureSuggestionPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by FeatureSuggestionPageBinding")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(brivane::RecordListModelBase *suggestions READ suggestionsModel CONSTANT)
    Q_PROPERTY(brivane::TextInputController *featureTitleController READ featureTitleController CONSTANT)
    Q_PROPERTY(brivane::TextInputController *featureDescriptionController READ featureDescriptionController CONSTANT)
    Q_PROPERTY(brivane::FormKey *suggestFormKey READ suggestFormKey CONSTANT)

public:
    FeatureSuggestionPageController();

    [[nodiscard]] bool isLoading() const;
    [[nodiscard]] const RecordList<FeatureSuggestion> &suggestions() const;
    [[nodiscard]] RecordListModelBase *suggestionsModel() const;
    [[nodiscard]] TextInputController *featureTitleController() const { return m_title; }
    [[nodiscard]] TextInputController *featureDescriptionController() const { return m_description; }
    [[nodiscard]] FormKey *suggestFormKey() const { return m_suggestFormKey; }

    // Opens the suggestion dialog.
    Q_INVOKABLE void showSuggestFeature();
    // Sends the form when all its validators pass; completes with whether
    // the service stored the suggestion.
    QCoro::Task<bool> suggestFeatureTask();
    // Completes with whether the service took the vote.
    QCoro::Task<bool> voteSuggestionTask(qint64 id);

    // The form's rules: more than 2 characters of title, more than 14 of
    // description; the message to show, or "" when it passes.
    [[nodiscard]] static QString validateTitle(const QString &title);
    [[nodiscard]] static QString validateDescription(const QString &description);

    // What the screens call: each starts the operation above and returns.
    Q_INVOKABLE void suggestFeature();
    Q_INVOKABLE void voteSuggestion(qint64 id);
    // A click on a card outside its vote badge: the whole suggestion in a
    // dialog whose button votes for it.
    Q_INVOKABLE void showSuggestionDetail(qint64 id);
    // The app bar's back arrow: the list is left for the dashboard.
    Q_INVOKABLE void backToDashboard();

Q_SIGNALS:
    void isLoadingChanged(bool isLoading);

private:
    FeatureSuggestionController *m_suggestions = nullptr;
    TextInputController *m_title;
    TextInputController *m_description;
    FormKey *m_suggestFormKey;
};

// FeatureSuggestionPageController, built when the suggestion screen first
// asks for it.
class BRIVANE_APP_EXPORT FeatureSuggestionPageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
