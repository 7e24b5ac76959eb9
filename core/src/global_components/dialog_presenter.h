#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

// What a common dialog shows and does. The content and title are views in
// the QML layer: a component name with its properties, or plain text.
struct CommonDialogRequest {
    QString contentComponent;      // QML component for the middle; empty: contentText
    QVariantMap contentProperties; // properties for that component
    QString contentText;
    QString confirmText;
    QString analyticsName;
    std::function<void()> confirm;
    QString title;
    QString cancelButtonText;         // empty: the text of "cancel"
    bool dismissable = true;          // a click outside closes it
    std::function<void()> onCancel;   // without it there is no cancel button
    std::optional<double> width;      // largest width, honoured on the desktop

    [[nodiscard]] bool hasCancel() const { return static_cast<bool>(onCancel); }
    // What the dialog's own buttons do: report, then run the action. Neither
    // closes the dialog; the actions do.
    void pressConfirm() const;
    void pressCancel() const;
};

struct MessageDialogOptions {
    QString confirmButtonText; // empty: the text of "ok"
    bool dismissible = true;
    std::function<void()> onCancel;
    std::function<void()> onConfirm;
    QString toRouteOnConfirm;
    std::optional<double> width;
};

// Implemented by the QML layer (and by a recorder in tests). Controllers and
// the REST client call it; they never build dialogs themselves.
class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;
    virtual void showCommonDialog(std::shared_ptr<CommonDialogRequest> request) = 0;
    // Closes the topmost dialog (the "go back" of a dialog's action).
    virtual void closeDialog() = 0;
    virtual void showSnackbar(const QString &title, const QString &message, int durationMs) = 0;
    // Width of the window the dialogs are shown over, in pixels.
    [[nodiscard]] virtual double windowWidth() const = 0;

    static DialogPresenter *instance();
    static void setInstance(DialogPresenter *presenter);
};

// Route pushes requested by dialogs; the router registers itself here.
class NavigationSeam
{
public:
    virtual ~NavigationSeam() = default;
    virtual void pushNamed(const QString &route) = 0;

    static NavigationSeam *instance();
    static void setInstance(NavigationSeam *navigation);
};

// Desktop dialogs take 30 % of the window's width.
[[nodiscard]] std::optional<double> desktopDialogWidth();
// A plain message's options on the desktop: its dialog width, the rest as
// the defaults say.
[[nodiscard]] inline MessageDialogOptions desktopMessageOptions()
{
    MessageDialogOptions options;
    options.width = desktopDialogWidth();
    return options;
}

// Opens a modal dialog and returns at once.
void showCommonDialog(std::shared_ptr<CommonDialogRequest> request);

// A title and a message over showCommonDialog, with the analytics rules of a
// message dialog: actions with their own confirm/cancel report a second time.
void showMessageDialog(const QString &message, const QString &title, MessageDialogOptions options = {});

} // namespace brivane
