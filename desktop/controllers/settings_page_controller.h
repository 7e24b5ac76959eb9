#pragma once

#include "app_export.h"
#include "controllers/translation_controller.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brivane {

class MobileAuthController;

// The tiles of the settings grid as the screen shows them: icon, label, an
// optional note under the label, and whether the tile can do anything here.
class BRIVANE_APP_EXPORT SettingsTileModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the settings page")

public:
    enum Role { TileIdRole = Qt::UserRole + 1, IconRole, LabelRole, NoteRole, AvailableRole };

    struct Tile {
        QString id;
        QString icon;
        QString label;
        QString note;
        bool available = true;
    };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Replaces the texts in place (same tiles, same order), so the views keep
    // their delegates and the keyboard focus stays on the tile it was on.
    void update(QList<Tile> tiles);
    [[nodiscard]] const QList<Tile> &tiles() const { return m_tiles; }

private:
    QList<Tile> m_tiles;
};

// "/settings": the account actions of the signed-in user, the language
// sheet, and what the program is (version, service, licence).
class BRIVANE_APP_EXPORT SettingsPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by SettingsPageBinding")
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY userEmailChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY textsChanged)
    Q_PROPERTY(brivane::SettingsTileModel *tiles READ tiles CONSTANT)
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY isExportingChanged)
    Q_PROPERTY(bool rateAvailable READ rateAvailable CONSTANT)
    Q_PROPERTY(QStringList aboutLines READ aboutLines NOTIFY textsChanged)
    Q_PROPERTY(bool languageSheetOpen READ languageSheetOpen NOTIFY languageSheetChanged)
    Q_PROPERTY(brivane::TranslationController *translation READ translation NOTIFY languageSheetChanged)

public:
    SettingsPageController();
    ~SettingsPageController() override;

    static inline const QString passwordTile = QStringLiteral("password");
    static inline const QString exportTile = QStringLiteral("export");
    static inline const QString deleteTile = QStringLiteral("delete");
    static inline const QString languageTile = QStringLiteral("language");
    static inline const QString contactTile = QStringLiteral("contact");
    static inline const QString suggestTile = QStringLiteral("suggest");
    static inline const QString rateTile = QStringLiteral("rate");

    [[nodiscard]] QString userEmail() const;
    [[nodiscard]] QString greeting() const;
    [[nodiscard]] SettingsTileModel *tiles() const { return m_tiles; }
    [[nodiscard]] bool isExporting() const;
    [[nodiscard]] bool rateAvailable() const;
    [[nodiscard]] QStringList aboutLines() const;
    [[nodiscard]] bool languageSheetOpen() const { return m_translation != nullptr; }
    [[nodiscard]] TranslationController *translation() const { return m_translation; }

    // A click on the tile `id` (Enter on a focused tile does the same).
    Q_INVOKABLE void activate(const QString &id);

    Q_INVOKABLE void goBack();
    Q_INVOKABLE void openChangePassword();
    Q_INVOKABLE void exportData();
    Q_INVOKABLE void deleteMyAccount();
    Q_INVOKABLE void showLanguageSheet();
    Q_INVOKABLE void closeLanguageSheet();
    Q_INVOKABLE void contactSupport();
    Q_INVOKABLE void openSuggestions();
    Q_INVOKABLE void rateApp();
    // Asks first; only a confirmation signs out.
    Q_INVOKABLE void askLogOut();
    // Asks first; a confirmation leaves this service (its session stays
    // kept) for the service choice.
    Q_INVOKABLE void askChangeService();

Q_SIGNALS:
    void userEmailChanged();
    void isExportingChanged();
    void textsChanged();
    void languageSheetChanged();

private:
    void rebuildTiles();

    QPointer<MobileAuthController> m_auth;
    SettingsTileModel *m_tiles;
    TranslationController *m_translation = nullptr;
};

// SettingsPageController, built when the settings screen first asks for it.
class BRIVANE_APP_EXPORT SettingsPageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
