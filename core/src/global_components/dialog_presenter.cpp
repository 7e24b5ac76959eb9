/*
 * Completes dialog requests and hands them to the registered presenter, which does the showing.
 * showMessageDialog() turns a message and its options into a request and sends it through
 * showCommonDialog(). A button press comes back through pressConfirm() or pressCancel(), which run
 * the actions stored in the request.
 */
#include "global_components/dialog_presenter.h"
#include "helpers/logging.h"

#include "helpers/mixpanel_helper.h"
#include "platform/platform_services.h"
#include "translations.h"


namespace brivane {

namespace {
// Neither pointer is owned or locked. Whoever registers an object must replace it or set null
// before that object goes away.
DialogPresenter *g_presenter = nullptr;
NavigationSeam *g_navigation = nullptr;

void report(const QString &event)
{
    MixpanelHelper::report(event);
}
} // namespace

DialogPresenter *DialogPresenter::instance()
{
    return g_presenter;
}

void DialogPresenter::setInstance(DialogPresenter *presenter)
{
    g_presenter = presenter;
}

NavigationSeam *NavigationSeam::instance()
{
    return g_navigation;
}

void NavigationSeam::setInstance(NavigationSeam *navigation)
{
    g_navigation = navigation;
}

void CommonDialogRequest::pressConfirm() const
{
    // With analyticsName "Delete" the event is "Delete Dialog Confirm Button Click". It is sent
    // even when no action is set; the dialog then stays open, since closing is left to the action.
    report(analyticsName + QStringLiteral(" Dialog Confirm Button Click"));
    if (confirm)
        confirm();
}

void CommonDialogRequest::pressCancel() const
{
    report(analyticsName + QStringLiteral(" Dialog Cancel Button Click"));
    if (onCancel)
        onCancel();
}

std::optional<double> desktopDialogWidth()
{
    auto *presenter = DialogPresenter::instance();
    if (!presenter || !PlatformServices::instance().isDesktop())
        return std::nullopt;
    // A window 1000 pixels wide gives 300. The width is taken at the time of the call and does not
    // follow a later resize.
    return presenter->windowWidth() * 0.3;
}

void showCommonDialog(std::shared_ptr<CommonDialogRequest> request)
{
    if (request->cancelButtonText.isEmpty())
        request->cancelButtonText = allTranslations().text(QStringLiteral("cancel"));
    // Dropped here, so callers may set a width without asking for the platform. The change is made
    // in the caller's own request, which must not be null.
    if (!PlatformServices::instance().isDesktop())
        request->width.reset();
    auto *presenter = DialogPresenter::instance();
    // Without a presenter neither action ever runs, so callers must not depend on one of them
    // being called.
    if (!presenter) {
        qCDebug(lcDialogs).noquote() << "No dialog presenter; dialog not shown:" << request->analyticsName;
        return;
    }
    presenter->showCommonDialog(std::move(request));
}

void showMessageDialog(const QString &message, const QString &title, MessageDialogOptions options)
{
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = title;
    request->contentText = message;
    request->confirmText =
        options.confirmButtonText.isEmpty() ? allTranslations().text(QStringLiteral("ok")) : options.confirmButtonText;
    request->analyticsName = title;
    request->width = options.width;
    request->dismissable = options.dismissible;

    const QString route = options.toRouteOnConfirm;
    // The presenter is looked up when the button is pressed, as it may have been replaced or
    // removed since the dialog opened.
    auto close = [] {
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    };
    auto push = [route] {
        if (auto *navigation = NavigationSeam::instance())
            navigation->pushNamed(route);
    };
    if (options.onConfirm) {
        request->confirm = [title, onConfirm = options.onConfirm, close, push, route] {
            report(title + QStringLiteral(" Dialog Confirm Button Click"));
            onConfirm();
            // closeDialog() takes the topmost dialog, so it has to come before the push, which may
            // bring up another one.
            close();
            if (!route.isEmpty())
                push();
        };
    } else {
        // Set even without an action, because pressConfirm() alone would leave the dialog open.
        // With a route one press reports twice, here and in pressConfirm(); without one, once.
        request->confirm = [title, close, push, route] {
            close();
            if (!route.isEmpty()) {
                report(title + QStringLiteral(" Dialog Confirm Button Click"));
                push();
            }
        };
    }
    // Left unset without an option, since hasCancel() would otherwise announce a cancel button.
    if (options.onCancel) {
        request->onCancel = [title, onCancel = options.onCancel, close] {
            report(title + QStringLiteral(" Dialog Cancel Button Click"));
            onCancel();
            close();
        };
    }
    showCommonDialog(std::move(request));
}

} // namespace brivane
