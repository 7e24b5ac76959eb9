/*
 * Fills one shared dialog request with translated texts and two callbacks, then passes it to the
 * dialog layer; the caller's action travels inside the confirm callback.
 */
#include "global_components/discard_dialog.h"

#include "global_components/dialog_presenter.h"
#include "translations.h"

#include <QPointer>
#include <QTimer>

namespace brivane {

void askDiscardChanges(QObject *context, std::function<void()> onDiscard)
{
    auto tr = [](const char *key) { return allTranslations().text(QLatin1String(key)); };
    auto close = [] {
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    };
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = tr("discardChangesTitle");
    request->contentText = tr("discardChangesBody");
    request->confirmText = tr("discardChanges");
    request->cancelButtonText = tr("keepEditing");
    request->analyticsName = QStringLiteral("Discard Changes");
    request->width = desktopDialogWidth();
    QPointer guard(context);
    request->confirm = [guard, close, onDiscard = std::move(onDiscard)] {
        close();
        // The zero timer runs the action on a later pass of the event loop, once closeDialog() has
        // returned. The test inside also stops it when the context was null or already gone at
        // confirm time.
        QTimer::singleShot(0, guard, [guard, onDiscard] {
            if (guard)
                onDiscard();
        });
    };
    request->onCancel = close;
    showCommonDialog(std::move(request));
}

} // namespace brivane
