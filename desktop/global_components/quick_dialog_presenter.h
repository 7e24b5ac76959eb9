#pragma once

#include "global_components/dialog_presenter.h"

#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

namespace brivane {

// One open dialog as the QML layer sees it. Common dialogs and message
// dialogs carry their request; the policy dialogs are plain text pages.
class DialogHandle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the dialog presenter")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString contentText READ contentText CONSTANT)
    Q_PROPERTY(QString contentComponent READ contentComponent CONSTANT)
    // Where the named content part lives; empty for plain-text dialogs.
    Q_PROPERTY(QString contentUrl READ contentUrl CONSTANT)
    Q_PROPERTY(QVariantMap contentProperties READ contentProperties CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(bool hasCancel READ hasCancel CONSTANT)
    Q_PROPERTY(bool dismissable READ dismissable CONSTANT)
    // Largest width in pixels; 0 means as wide as the window allows.
    Q_PROPERTY(double maxWidth READ maxWidth CONSTANT)
    Q_PROPERTY(QString analyticsName READ analyticsName CONSTANT)

public:
    DialogHandle(QString kind, std::shared_ptr<CommonDialogRequest> request, QObject *parent);

    [[nodiscard]] QString kind() const { return m_kind; }
    [[nodiscard]] QString title() const { return m_request->title; }
    [[nodiscard]] QString contentText() const { return m_request->contentText; }
    [[nodiscard]] QString contentComponent() const { return m_request->contentComponent; }
    [[nodiscard]] QString contentUrl() const;
    [[nodiscard]] QVariantMap contentProperties() const { return m_request->contentProperties; }
    [[nodiscard]] QString confirmText() const { return m_request->confirmText; }
    [[nodiscard]] QString cancelText() const { return m_request->cancelButtonText; }
    [[nodiscard]] bool hasCancel() const { return m_request->hasCancel(); }
    [[nodiscard]] bool dismissable() const { return m_request->dismissable; }
    [[nodiscard]] double maxWidth() const { return m_request->width.value_or(0.0); }
    [[nodiscard]] QString analyticsName() const { return m_request->analyticsName; }
    [[nodiscard]] const CommonDialogRequest &request() const { return *m_request; }

    // The dialog's own buttons: report, then run the caller's action.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    // A click outside: closes the dialog when it may be dismissed.
    Q_INVOKABLE void dismiss();

private:
    QString m_kind;
    std::shared_ptr<CommonDialogRequest> m_request;
};

// The QML layer's side of DialogPresenter: keeps the open dialogs (topmost
// last) and the current notice; DialogLayer.qml draws them.
class QuickDialogPresenter : public QObject, public DialogPresenter
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Dialogs)
    QML_SINGLETON
    Q_PROPERTY(QList<QObject *> openDialogs READ openDialogs NOTIFY openDialogsChanged)
    Q_PROPERTY(bool snackbarVisible READ snackbarVisible NOTIFY snackbarChanged)
    Q_PROPERTY(QString snackbarTitle READ snackbarTitle NOTIFY snackbarChanged)
    Q_PROPERTY(QString snackbarMessage READ snackbarMessage NOTIFY snackbarChanged)

public:
    static QuickDialogPresenter &instance();
    static QuickDialogPresenter *create(QQmlEngine *, QJSEngine *);

    void showCommonDialog(std::shared_ptr<CommonDialogRequest> request) override;
    Q_INVOKABLE void closeDialog() override;
    void showSnackbar(const QString &title, const QString &message, int durationMs) override;
    [[nodiscard]] double windowWidth() const override;

    // The two legal texts, each in a white, scrolling dialog with one
    // "close" button.
    Q_INVOKABLE void showTermsConditions();
    Q_INVOKABLE void showPrivacyPolicy();

    // Closes the topmost dialog; false when none is open ("go back").
    bool closeTopmost();
    void closeAll();

    [[nodiscard]] QList<QObject *> openDialogs() const;
    [[nodiscard]] DialogHandle *topmost() const;
    [[nodiscard]] bool snackbarVisible() const { return m_snackbarVisible; }
    [[nodiscard]] QString snackbarTitle() const { return m_snackbarTitle; }
    [[nodiscard]] QString snackbarMessage() const { return m_snackbarMessage; }

Q_SIGNALS:
    void openDialogsChanged();
    void snackbarChanged();

private:
    explicit QuickDialogPresenter(QObject *parent = nullptr);
    void showPolicy(const QString &titleKey, const QString &resource);

    QList<DialogHandle *> m_dialogs;
    QTimer m_snackbarTimer;
    bool m_snackbarVisible = false;
    QString m_snackbarTitle;
    QString m_snackbarMessage;
};

// Free functions the screens' C++ side calls.
void showTermsConditions();
void showPrivacyPolicy();

} // namespace brivane
