#pragma once

#include "data_controllers/record_list_model.h"
#include "model/feature_suggestion.h"
#include "services/index.h"
#include "state/controller.h"

#include <QCoroTask>

namespace brivane {

using FeatureSuggestionListModel = RecordListModel<FeatureSuggestion>;

// The suggestions of all users with their vote counts, most votes first.
class FeatureSuggestionController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(brivane::RecordListModelBase *suggestions READ suggestionsModel CONSTANT)

public:
    explicit FeatureSuggestionController(QObject *parent = nullptr);

    // Starts loading the list.
    void onInit() override;

    [[nodiscard]] bool isLoading() const { return m_suggestionLoading; }
    [[nodiscard]] const RecordList<FeatureSuggestion> &suggestions() const { return m_suggestions->items(); }
    [[nodiscard]] FeatureSuggestionListModel *suggestionsModel() const { return m_suggestions; }

    QCoro::Task<void> getSuggestion();
    // Completes with whether the service stored the suggestion (the list is
    // then loaded again) or why not (the user was shown a message).
    QCoro::Task<ApiResult<bool>> suggestFeature(QString title, QString description);
    // Toggles the user's vote on the suggestion; the service decides the
    // count, which the task completes with. A vote the service did not take
    // changes nothing on screen: the entry keeps its count and its mark (the
    // user was told why by Api).
    QCoro::Task<ApiResult<qint64>> voteSuggestion(qint64 id);

Q_SIGNALS:
    void isLoadingChanged(bool loading);

private:
    void setSuggestionLoading(bool loading);
    void sortByCount();

    bool m_suggestionLoading = true;
    FeatureSuggestionListModel *m_suggestions;
};

} // namespace brivane
