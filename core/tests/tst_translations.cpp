/*
 * Checks the translation store, the language code mapping and the JSON text tables themselves. The
 * store is a process-wide instance, so init() puts it, the preference store and the fake platform
 * back to an empty state before each test or data row. Tests of behaviour then go through
 * setNewLanguage() or init() and read texts back, while tests of content open the JSON resources
 * directly, past the store.
 */
#include "fake_platform.h"
#include "helpers/language_codes.h"
#include "helpers/preference_store.h"
#include "src/constants/app_sentences.h"
#include "translations.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

class TestTranslations : public QObject
{
    Q_OBJECT
    FakePlatform m_platform;

    // With nothing saved, the preferred language is an empty string, which init() passes on and
    // which loads English.
    static void startUp()
    {
        // What start-up does: the saved language, then init with it.
        auto &t = allTranslations();
        const QString saved = QCoro::waitFor(t.getPreferredLanguage());
        QCoro::waitFor(t.init(saved));
    }

    // Reads the resource itself because the store turns a value that is not a string into an empty
    // text, and these tests have to see the difference. A missing file gives an empty object.
    static QJsonObject table(const QString &code)
    {
        QFile file(GlobalTranslations::assetPathPrefix + code + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

private Q_SLOTS:
    void init()
    {
        m_platform = FakePlatform{};
        m_platform.install();
        PreferenceStore::instance().resetForTests();
        // Without this, init() of the store would do nothing after the first test, as it loads
        // only while no language is set.
        allTranslations().resetForTests();
    }

    void everyKeyMissesBeforeTheFirstLoad()
    {
        QCOMPARE(allTranslations().text(QStringLiteral("cancel")), QStringLiteral("** cancel not found"));
        // English is reported although no table is loaded yet.
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("en"));
    }

    void emptyCodeLoadsEnglish()
    {
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QString())));
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("en"));
        QCOMPARE(allTranslations().text(QStringLiteral("cancel")), QStringLiteral("Cancel"));
        QCOMPARE(allTranslations().text(QStringLiteral("noSuchKey")), QStringLiteral("** noSuchKey not found"));
    }

    void accessorsReadTheirKeys()
    {
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"))));
        // The accessor names differ from their keys: continueWithMail() reads continueWithEmail,
        // and deleteText() reads delete, which C++ reserves as a keyword.
        AppSentences s;
        QCOMPARE(s.continueWithMail(), allTranslations().text(QStringLiteral("continueWithEmail")));
        QCOMPARE(s.deleteText(), allTranslations().text(QStringLiteral("delete")));
        // A literal on purpose: two failed lookups of one key would also equal each other, while
        // this text can only come from the Turkish table.
        QCOMPARE(s.cancel(), QStringLiteral("İptal"));
    }

    void failedLoadKeepsTheOldTableButReportsTheNewCode()
    {
        int callbacks = 0;
        // The callback refers to a local variable and stays in the store after this test returns.
        // The reset in the next init() drops it before another load could call it.
        allTranslations().setOnLocaleChangedCallback([&] { ++callbacks; });
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
        QCOMPARE(callbacks, 1);
        // There is no German file, so the load fails before the save, the callback and the table
        // swap, even though saving was asked for.
        QVERIFY(!QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("de"), true)));
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("de"));
        QCOMPARE(allTranslations().text(QStringLiteral("cancel")), QStringLiteral("Cancel"));
        QCOMPARE(callbacks, 1);
        // Nothing was saved for the failed language.
        QCOMPARE(QCoro::waitFor(allTranslations().getPreferredLanguage()), QString(QLatin1String("")));
    }

    void savedLanguageIsLoadedAtTheNextStart()
    {
        startUp();
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("en"));
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"), true)));
        QCOMPARE(m_platform.preferences->map.value(QStringLiteral("MyApplication_language")).toString(),
                 QStringLiteral("tr"));

        // Both process-wide instances forget their state, but m_platform is kept: its preference
        // map plays the storage that survives a restart.
        PreferenceStore::instance().resetForTests();
        allTranslations().resetForTests();
        startUp();
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("tr"));
        QCOMPARE(allTranslations().text(QStringLiteral("ok")), QStringLiteral("Tamam"));
    }

    void initLoadsOnlyOnce()
    {
        QCoro::waitFor(allTranslations().init(QStringLiteral("tr")));
        // Ignored, since the first call has already set a language.
        QCoro::waitFor(allTranslations().init(QStringLiteral("en")));
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("tr"));
    }

    void bothFilesHoldEveryDocumentedKey_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("tr") << QStringLiteral("tr");
    }
    void bothFilesHoldEveryDocumentedKey()
    {
        QFETCH(QString, code);
        const QJsonObject object = table(code);
        // At least, not exactly: the screens have keys of their own beyond the documented list.
        QVERIFY(object.size() >= kTranslationKeyCount);
        for (int i = 0; i < kTranslationKeyCount; ++i) {
            const QString key = QString::fromLatin1(kTranslationKeys[i]);
            // A key counts only with a string that holds more than spaces. The message names the
            // language and the key, as the loop index alone would say little.
            QVERIFY2(object.value(key).isString() && !object.value(key).toString().trimmed().isEmpty(),
                     qPrintable(code + QLatin1Char(' ') + key));
        }
    }

    // The screens' own keys beyond the documented ones: every language has
    // each of them, with a text, so no screen shows a raw key in one language.
    void bothFilesHoldTheSameKeys()
    {
        // Two passes are needed: walking the English keys finds what Turkish lacks, and only the
        // reverse walk finds what English lacks.
        const QJsonObject en = table(QStringLiteral("en"));
        const QJsonObject tr = table(QStringLiteral("tr"));
        for (auto it = en.begin(); it != en.end(); ++it)
            QVERIFY2(tr.value(it.key()).isString() && !tr.value(it.key()).toString().trimmed().isEmpty(),
                     qPrintable(QStringLiteral("tr lacks ") + it.key()));
        for (auto it = tr.begin(); it != tr.end(); ++it)
            QVERIFY2(en.value(it.key()).isString() && !en.value(it.key()).toString().trimmed().isEmpty(),
                     qPrintable(QStringLiteral("en lacks ") + it.key()));
    }

    void deprecatedLanguageCodesAreCanonicalised_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("in") << "in" << "id";
        QTest::newRow("iw") << "iw" << "he";
        QTest::newRow("ji") << "ji" << "yi";
        QTest::newRow("jw") << "jw" << "jv";
        QTest::newRow("mo") << "mo" << "ro";
        QTest::newRow("tr unchanged") << "tr" << "tr";
        // The mapping does not validate: codes it does not know, and the empty one, come back as
        // they are.
        QTest::newRow("unknown unchanged") << "xx" << "xx";
        QTest::newRow("empty") << "" << "";
    }
    void deprecatedLanguageCodesAreCanonicalised()
    {
        QFETCH(QString, code);
        QFETCH(QString, canonical);
        // The function works on std::string, hence the conversion in both directions.
        QCOMPARE(QString::fromStdString(canonicalLanguageCode(code.toStdString())), canonical);
    }

    void deprecatedCodeReportsItsCanonicalForm()
    {
        // "iw" has no table of its own: the lookup goes to i18n_he.json and
        // fails, but the reported language is already the canonical code.
        QVERIFY(!QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("iw"))));
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("he"));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
