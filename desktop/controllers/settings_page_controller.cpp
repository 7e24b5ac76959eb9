/*
 * Supplies the settings screen with its tiles and carries out their actions. The controller builds
 * the whole tile list from translated texts and the auth controller's loading flag, and builds it
 * again when either changes; the model then passes the new contents to the views. A click comes
 * back as a tile id, which activate() hands to the matching method. Account actions go to the auth
 * controller, which may be absent and is tested before use, while others open a screen, a sheet or
 * a platform service. Signing out and changing the service first pass through a question.
 */
#include "controllers/service_in_use.h"
#include "controllers/settings_page_controller.h"

#include "controllers/auth_controller.h"
#include "controllers/translation_controller.h"
#include "global_components/dialog_presenter.h"
#include "helpers/detach.h"
#include "helpers/tools_helper.h"
#include "platform/platform_services.h"
#include "router/route_names.h"
#include "router/router.h"
#include "services/api.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "brivane.settings")

namespace brivane {

namespace {
QString tr_(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}
} // namespace

// --- SettingsTileModel -------------------------------------------------------

int SettingsTileModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a tile, and tiles have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_tiles.size());
}

QVariant SettingsTileModel::data(const QModelIndex &index, int role) const
{
    // Also rejects an index of another model or a row past the end, so the at() below stays in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Tile &tile = m_tiles.at(index.row());
    switch (role) {
    case TileIdRole:
        return tile.id;
    case IconRole:
        return tile.icon;
    case LabelRole:
        return tile.label;
    case NoteRole:
        return tile.note;
    case AvailableRole:
        return tile.available;
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingsTileModel::roleNames() const
{
    return {{TileIdRole, "tileId"},
            {IconRole, "iconPath"},
            {LabelRole, "label"},
            {NoteRole, "note"},
            {AvailableRole, "available"}};
}

void SettingsTileModel::update(QList<Tile> tiles)
{
    // A reset is kept for a changed number of tiles. The controller passes seven each time, so its
    // first call goes from 0 to 7 and resets, and later calls only signal changed data.
    if (tiles.size() != m_tiles.size()) {
        beginResetModel();
        m_tiles = std::move(tiles);
        endResetModel();
        return;
    }
    m_tiles = std::move(tiles);
    // With no tiles the last row would be -1, which gives no valid index.
    if (!m_tiles.isEmpty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(m_tiles.size()) - 1));
}

// --- SettingsPageController --------------------------------------------------

SettingsPageController::SettingsPageController()
    : m_auth(Get::find<MobileAuthController>())
    , m_tiles(new SettingsTileModel(this))
{
    if (m_auth) {
        connect(m_auth, &MobileAuthController::userChanged, this, &SettingsPageController::userEmailChanged);
        // isExporting() reads the auth controller's loading flag, so the export tile's label and
        // the property are refreshed on the same signal.
        connect(m_auth, &MobileAuthController::isLoadingChanged, this, [this] {
            rebuildTiles();
            Q_EMIT isExportingChanged();
        });
    }
    // The tiles hold finished texts, so they must be rebuilt in the new language; the greeting and
    // the about lines are translated on reading and need only the signal.
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, [this] {
        rebuildTiles();
        Q_EMIT textsChanged();
    });
    // Fills the model for the first time, as neither signal need have fired yet.
    rebuildTiles();
}

SettingsPageController::~SettingsPageController() = default;

QString SettingsPageController::userEmail() const
{
    return m_auth ? m_auth->userEmail() : QString();
}

QString SettingsPageController::greeting() const
{
    return tr_("welcome") + QLatin1Char(',');
}

bool SettingsPageController::isExporting() const
{
    return m_auth && m_auth->isLoading();
}

bool SettingsPageController::rateAvailable() const
{
    return PlatformServices::instance().inAppReview().isAvailable();
}

QStringList SettingsPageController::aboutLines() const
{
    const PackageInfo &package = PlatformServices::instance().packageInfo();
    // The two-value arg() fills both markers in one pass, so a percent sign inside the version is
    // not taken for a marker.
    return {
        tr_("aboutVersion").arg(package.version(), package.buildNumber()),
        tr_("aboutService").arg(Api::instance().baseUrl().toString()),
        tr_("aboutLicence").arg(QStringLiteral("MIT")),
    };
}

void SettingsPageController::rebuildTiles()
{
    // The desktop has no store review service: the tile says so instead of
    // looking like a button that does nothing.
    const bool canRate = rateAvailable();
    // The order here is the order of the rows. The ids must be the constants that activate()
    // compares with. The export tile stays available while its label asks the user to wait,
    // because exportData() accepts further clicks.
    m_tiles->update({
        {passwordTile, QStringLiteral("assets/icons/lock.svg"), tr_("resetPassword"), {}, true},
        {exportTile, QStringLiteral("assets/icons/export.svg"),
         isExporting() ? tr_("pleaseWait") + QStringLiteral("...") : tr_("exportYourData"), {}, true},
        {deleteTile, QStringLiteral("assets/icons/delete.svg"), tr_("deleteAccount"), {}, true},
        {languageTile, QStringLiteral("assets/icons/explore.svg"), tr_("chooseLanguage"), {}, true},
        {contactTile, QStringLiteral("assets/icons/contact.svg"), tr_("contactUsFeedback"), {}, true},
        {suggestTile, QStringLiteral("assets/icons/suggest.svg"), tr_("suggestFeature"), {}, true},
        {rateTile, QStringLiteral("assets/icons/rate.svg"), tr_("rateBrivane"),
         canRate ? QString() : tr_("rateNotAvailable"), canRate},
    });
}

void SettingsPageController::activate(const QString &id)
{
    // The tile's available flag is not looked at here, so an action that may be unavailable has to
    // test that itself, as rateApp() does. An unknown id is only logged.
    if (id == passwordTile)
        openChangePassword();
    else if (id == exportTile)
        exportData();
    else if (id == deleteTile)
        deleteMyAccount();
    else if (id == languageTile)
        showLanguageSheet();
    else if (id == contactTile)
        contactSupport();
    else if (id == suggestTile)
        openSuggestions();
    else if (id == rateTile)
        rateApp();
    else
        qCWarning(lcSettings) << "no settings tile named" << id;
}

void SettingsPageController::goBack()
{
    Router::instance().back();
}

void SettingsPageController::openChangePassword()
{
    // Filled before the push, so the auth controller's e-mail field already holds the user's
    // address when the next screen is built.
    if (m_auth)
        m_auth->emailInput()->setText(m_auth->userEmail());
    Router::instance().push(Routes::changePassword);
}

void SettingsPageController::exportData()
{
    // A second click while one runs starts another export, as the first
    // may have been refused by a busy service.
    if (m_auth)
        m_auth->exportData();
}

void SettingsPageController::deleteMyAccount()
{
    if (m_auth)
        m_auth->deleteMyAccount();
}

void SettingsPageController::showLanguageSheet()
{
    // Each opening starts from the language in use.
    delete m_translation;
    // A new object each time, owned by this controller. languageSheetOpen is derived from this
    // pointer, so the signal below announces both the sheet and its controller.
    m_translation = new TranslationController(this);
    connect(m_translation, &TranslationController::closeRequested, this, &SettingsPageController::closeLanguageSheet);
    Q_EMIT languageSheetChanged();
}

void SettingsPageController::closeLanguageSheet()
{
    // A second close request finds no sheet and sends no signal.
    if (!m_translation)
        return;
    // The sheet's view may still be running the press that asked for this.
    m_translation->deleteLater();
    // Cleared at once, so the sheet reads as closed before the object is gone and the next
    // showLanguageSheet() does not delete it a second time.
    m_translation = nullptr;
    Q_EMIT languageSheetChanged();
}

void SettingsPageController::contactSupport()
{
    // Static so that the object outlives this call: the detached task may still be running after
    // the function has returned.
    static const Tools tools;
    // Not awaited: the thank-you notice, or the address to write to when no
    // mail program took the message, follows by itself.
    detach(tools.askSupport(), "asking for support");
}

void SettingsPageController::openSuggestions()
{
    Router::instance().push(Routes::suggestFeatureList);
}

void SettingsPageController::rateApp()
{
    InAppReview &review = PlatformServices::instance().inAppReview();
    if (!review.isAvailable())
        return;
    review.openStoreListing();
}

namespace {
// A question whose confirmation runs `then` on the auth controller (if it
// is still there); cancelling does nothing.
void askThen(const QString &question, const QString &title, QPointer<MobileAuthController> auth,
             void (MobileAuthController::*then)())
{
    MessageDialogOptions options;
    options.width = desktopDialogWidth();
    options.onCancel = [] {};
    // The guarded pointer is captured by value and turns null if the auth controller is destroyed
    // while the dialog is open; it is therefore tested on confirmation, not when the question is
    // asked.
    options.onConfirm = [auth, then] {
        if (auth)
            (auth->*then)();
    };
    showMessageDialog(question, title, std::move(options));
}
} // namespace

void SettingsPageController::askLogOut()
{
    askThen(tr_("areYouSureToLogout"), tr_("areYouSure"), m_auth, &MobileAuthController::logOut);
}

void SettingsPageController::askChangeService()
{
    // The service's name is read when the question is asked, so the sentence names the service in
    // use at that moment.
    askThen(tr_("leaveServiceQuestion").arg(ServiceInUse::instance()->name()), tr_("changeService"), m_auth,
            &MobileAuthController::leaveService);
}

void SettingsPageBinding::dependencies()
{
    Get::lazyPut<SettingsPageController>();
}

} // namespace brivane
