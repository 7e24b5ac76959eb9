#include "controllers/feature_suggestion_page_controller.h"

#include "data_controllers/feature_suggestion_controller.h"
#include "global_components/dialog_presenter.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QDebug>
#include <QPointer>

namespace brivane {

namespace {
const RecordList<FeatureSuggestion> kNoSuggestions;

QString tr_(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}
} // namespace

FeatureSuggestionPageController::FeatureSuggestionPageController()
    : m_suggestions(Get::find<FeatureSuggestionController>())
    , m_title(new TextInputController(this))
    , m_description(new TextInputController(this))
    , m_suggestFormKey(new FormKey(this))
{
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

QString FeatureSuggestionPageController::validateTitle(const QString &title)
{
    return title.size() > 2 ? QString() : QStringLiteral("enterMoreLetter3");
}

QString FeatureSuggestionPageController::validateDescription(const QString &description)
{
    return description.size() > 14 ? QString() : QStringLiteral("enterMoreLetter15");
}

void FeatureSuggestionPageController::showSuggestFeature()
{
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = tr_("suggestFeature");
    request->contentComponent = QStringLiteral("SuggestFeatureForm");
    request->confirmText = tr_("suggestTheFeature");
    request->analyticsName = QStringLiteral("Suggest New Feature");
    request->width = desktopDialogWidth();
    QPointer self(this);
    request->confirm = [self] {
        if (self)
            self->suggestFeature(); // not awaited: sends only when the form passes
        qDebug().noquote() << "onConfirm";
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    };
    showCommonDialog(std::move(request));
}

QCoro::Task<void> FeatureSuggestionPageController::suggestFeatureTask()
{
    // The form on screen shows its messages; the rules are checked here too,
    // so nothing too short is sent when no form is shown.
    const bool formPasses = m_suggestFormKey->validate();
    const QString title = m_title->text();
    const QString description = m_description->text();
    if (!formPasses || !validateTitle(title).isEmpty() || !validateDescription(description).isEmpty())
        co_return;
    if (m_suggestions)
        co_await m_suggestions->suggestFeature(title, description);
}

QCoro::Task<void> FeatureSuggestionPageController::voteSuggestionTask(qint64 id)
{
    if (m_suggestions)
        co_await m_suggestions->voteSuggestion(id);
}

void FeatureSuggestionPageController::suggestFeature()
{
    suggestFeatureTask(); // not awaited
}

void FeatureSuggestionPageController::voteSuggestion(qint64 id)
{
    voteSuggestionTask(id); // not awaited
}

void FeatureSuggestionPageBinding::dependencies()
{
    Get::lazyPut<FeatureSuggestionPageController>();
}

} // namespace brivane
