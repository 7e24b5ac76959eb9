/*
 * Keeps the suggestion list ordered by votes while requests load it, add to it and vote on its
 * entries. Each request raises the loading flag before it waits and lowers it at the end, unless
 * the controller was destroyed meanwhile; then no member is touched. The model owns the list, and
 * it is sorted again after every load and every accepted vote.
 */
#include "data_controllers/feature_suggestion_controller.h"

#include "global_components/dialog_presenter.h"
#include "helpers/detach.h"
#include "state/observable.h"
#include "translations.h"

#include <QPointer>

namespace brivane {

namespace {
std::vector<FeatureSuggestionListModel::Role> suggestionRoles()
{
    return {
        {"suggestionId", [](const FeatureSuggestion &s) { return optionalToVariant(s.id); }},
        {"title", [](const FeatureSuggestion &s) { return QVariant(s.title.value_or(QString())); }},
        {"description", [](const FeatureSuggestion &s) { return QVariant(s.description.value_or(QString())); }},
        {"count", [](const FeatureSuggestion &s) { return QVariant(s.count); }},
        {"isVoted", [](const FeatureSuggestion &s) { return QVariant(s.isVoted); }},
        {"userEmail", [](const FeatureSuggestion &s) { return QVariant(s.getUserEmail()); }},
    };
}
} // namespace

FeatureSuggestionController::FeatureSuggestionController(QObject *parent)
    : Controller(parent)
    , m_suggestions(new FeatureSuggestionListModel(suggestionRoles(), this))
{
}

void FeatureSuggestionController::onInit()
{
    Controller::onInit();
    detach(getSuggestion(), "loading the suggestions");
}

void FeatureSuggestionController::setSuggestionLoading(bool loading)
{
    if (assignIfDifferent(m_suggestionLoading, loading))
        Q_EMIT isLoadingChanged(m_suggestionLoading);
}

void FeatureSuggestionController::sortByCount()
{
    // A null entry counts as zero votes, so the key can be read for every row.
    m_suggestions->sortByKey([](const RecordPtr<FeatureSuggestion> &s) { return s ? s->count : 0; },
                             std::greater<>());
}

QCoro::Task<void> FeatureSuggestionController::getSuggestion()
{
    setSuggestionLoading(true);
    QPointer self(this);
    // A failed request gives an empty list, which then replaces the rows shown before.
    RecordList<FeatureSuggestion> answer = (co_await Api::instance().getSuggestions()).valueOr({});
    if (!self)
        co_return;
    m_suggestions->reset(std::move(answer));
    sortByCount();
    setSuggestionLoading(false);
    notifyListeners();
}

QCoro::Task<ApiResult<bool>> FeatureSuggestionController::suggestFeature(QString title, QString description)
{
    setSuggestionLoading(true);
    QPointer self(this);
    ApiResult<bool> answer = co_await Api::instance().suggestNewFeature(description, title);
    if (!self)
        co_return answer;
    // An answer of false arrived without an error but stored nothing. Turning it into an error
    // here means a result that is ok() holds true, and both kinds of failure share the message
    // below.
    if (answer.ok() && !answer.value())
        answer = ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("the service did not store the suggestion")};
    if (answer.ok()) {
        // Not awaited, so the caller gets the answer without waiting for the new list.
        detach(getSuggestion(), "reloading the suggestions");
    } else {
        showMessageDialog(allTranslations().text(QStringLiteral("somethingWrong")),
                          allTranslations().text(QStringLiteral("error")));
    }
    setSuggestionLoading(false);
    notifyListeners();
    co_return answer;
}

QCoro::Task<ApiResult<qint64>> FeatureSuggestionController::voteSuggestion(qint64 id)
{
    setSuggestionLoading(true);
    // Returned as it stands when no listed entry has this id; no request is made then.
    ApiResult<qint64> count = ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no such suggestion listed")};
    // Holding the pointer keeps the record alive during the wait, even if a reload replaces the
    // list.
    RecordPtr<FeatureSuggestion> entry;
    for (const auto &suggestion : suggestions()) {
        if (suggestion && suggestion->id == id) {
            entry = suggestion;
            break;
        }
    }
    if (entry) {
        QPointer self(this);
        count = co_await Api::instance().voteSuggestion(*entry);
        if (!self)
            co_return count;
        if (count.ok()) {
            // The count is the service's, while the mark is flipped locally. With 4 votes and no
            // mark, an answer of 5 gives 5 and a mark, and the sort moves the entry above those
            // with 4.
            entry->count = count.value();
            entry->isVoted = !entry->isVoted;
            m_suggestions->refresh(entry.get());
            sortByCount();
        }
    }
    setSuggestionLoading(false);
    notifyListeners();
    co_return count;
}

} // namespace brivane
