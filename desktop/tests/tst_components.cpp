// The shared components in a real offscreen window, started the way the host
// starts them: buttons and dialog buttons report their names, the message
// dialog's rules, drop-downs, the app bar kinds, the animations of the
// assets, the form element builder's rows and the shipped fonts.

#include "app_harness.h"
#include "global_components/form_key.h"
#include "global_components/text_input_controller.h"
#include "helpers/mixpanel_helper.h"
#include "services/https_transport.h"
#include "test_https_peer.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QResource>
#include <QSignalSpy>

#include <algorithm>
#include <utility>

using namespace brivane;
using namespace brivane::testing;

class TestComponents : public QObject
{
    Q_OBJECT
    AppHarness app;

    Router &router() { return Router::instance(); }
    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }

private Q_SLOTS:
    // Qt Test calls this after each slot and each data row, also when a check failed and returned
    // early, so the next one starts without the old window.
    void cleanup() { app.tearDown(); }

    void buttonsAndDialogButtonsReportTheirNames()
    {
        // Analytics only leave a phone; pretend to be one once the window is up.
        app.reset();
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("splashScreen"));
        // Uploads go through the HTTPS transport: a scripted HTTPS endpoint.
        TestHttpsPeer analytics;
        // Each request gets the same 200 answer with the body "1"; the peer records what it
        // received, and requests() is read further down.
        analytics.setHandler([](const RecordedRequest &) { return std::optional<ScriptedResponse>(ScriptedResponse{200, "1", "text/plain"}); });
        // This has to come before the first click, because an upload can only finish its TLS
        // handshake once the transport accepts the peer's certificate.
        HttpsTransport::shared()->addTrustedCaCertificates(TestHttpsPeer::caCertificatePath());
        AnalyticsClient::resetForTests();
        AnalyticsClient::setEndpoint(analytics.baseUrl());
        app.platform.device->kind = PlatformKind::Android;

        QVERIFY(app.clickNamed("getStartedButton"));
        QTRY_COMPARE(router().routes(), QStringList{"/onboarding"});
        // The confirm action does nothing but must be given: it makes this the kind of dialog that
        // reports twice. With the button clicked before, that makes 1 + 2 = 3 events.
        showMessageDialog(QStringLiteral("Saved."), QStringLiteral("Done"), {.onConfirm = [] {}});
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));

        QStringList events;
        // The condition runs again on each poll, so the list is rebuilt from all recorded
        // requests; without the clear, one event seen in three polls would pass for three. Each
        // body is a JSON array and may hold several events. Waiting for at least 3 lets a surplus
        // event reach the comparison below, where it shows up by name instead of as a timeout.
        QTRY_VERIFY([&] {
            events.clear();
            for (const auto &request : analytics.requests())
                for (const auto &event : QJsonDocument::fromJson(request.body).array())
                    events.append(event.toObject().value("event").toString());
            return events.size() >= 3;
        }());
        // A message dialog with its own confirm action reports twice. Each
        // upload has its own connection, so they may arrive in any order.
        events.sort();
        // The parentheses around the list keep its commas from being read as separators of macro
        // arguments.
        QCOMPARE(events, (QStringList{"Done Dialog Confirm Button Click", "Done Dialog Confirm Button Click",
                                      "Get Started Button Click"}));
        app.platform.device->kind = PlatformKind::Linux;
        AnalyticsClient::resetForTests();
    }

    void messageDialogRules()
    {
        // With seen given as false the app starts on authScreen, whereas the bare reset in the
        // test above leads to splashScreen.
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        // Looks the item up anew on each call, since it comes and goes with the dialog and a kept
        // pointer could dangle.
        auto backdrop = [this] { return app.find(QStringLiteral("dialogBackdrop")); };

        // Not dismissible: a click outside leaves it open; it has no cancel button.
        showMessageDialog(QStringLiteral("Stay"), QStringLiteral("Sticky"), {.dismissible = false});
        QTRY_VERIFY(backdrop());
        // Without onCancel the button still exists in the item tree and is merely hidden, so the
        // lookup result can be dereferenced here.
        QVERIFY(!app.onScreen("dialogCancel")->isVisible());
        QTest::mouseClick(app.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        // There is no change to wait for when nothing should happen, so pending events are
        // processed first; a wrongly accepted click would then have had its effect before the
        // check.
        AppHarness::drainEvents();
        QVERIFY(backdrop());
        // The confirm button is centred when it is alone.
        QQuickItem *confirm = app.onScreen("dialogConfirm");
        // The middle of the button is mapped to window coordinates and may be off by less than 2
        // pixels. In a window 400 wide, 198.5 would pass and 197 would not.
        const QPointF centre = confirm->mapToScene(QPointF(confirm->width() / 2, 0));
        QVERIFY(qAbs(centre.x() - app.view->width() / 2.0) < 2);
        QVERIFY(app.click(confirm));
        QTRY_VERIFY(!backdrop());

        // Dismissible: a click outside closes it. With a route, confirm pushes it.
        showMessageDialog(QStringLiteral("Go"), QStringLiteral("Away"));
        QTRY_VERIFY(backdrop());
        QTest::mouseClick(app.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTRY_VERIFY(!backdrop());
        showMessageDialog(QStringLiteral("Next"), QStringLiteral("Route"), {.toRouteOnConfirm = QStringLiteral("/login")});
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        // The route is pushed on top, so /auth stays below /login.
        QTRY_COMPARE(router().routes(), (QStringList{"/auth", "/login"}));
        // Checked without waiting: by the time the new route is on the stack, the dialog must
        // already be closed.
        QVERIFY(!backdrop());

        // With a cancel action both buttons share the row; going back closes
        // the dialog before any route.
        bool cancelled = false;
        showMessageDialog(QStringLiteral("Sure?"), QStringLiteral("Ask"), {.onCancel = [&] { cancelled = true; }});
        QTRY_VERIFY(app.onScreen("dialogCancel"));
        QVERIFY(app.onScreen("dialogCancel")->isVisible());
        router().back();
        QTRY_VERIFY(!backdrop());
        QCOMPARE(router().routes(), (QStringList{"/auth", "/login"}));
        // Going back closes the dialog without counting as a cancel, so onCancel has not run.
        QVERIFY(!cancelled);
    }

    // The drop-down shows its controller's choice and message; the rule is
    // the form's, checked in C++.
    void dropDownShowsItsControllersChoiceAndMessage()
    {
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        FormKey form;
        ChoiceInputController choice;
        form.addChoice(&choice, FormKey::required());
        QQmlComponent component(app.view->engine());
        component.setData(R"(
            import QtQuick
            import Brivane.App
            CustomDropdownButton {
                width: 300
                label: "Currency"; hint: "Pick one"
                items: [{ "code": "EUR" }, { "code": "USD" }]
                displayKey: "code"
                valueKey: "code"
            })", QUrl(QStringLiteral("qrc:/test/DropTest.qml")));
        // Declared after the controller and therefore destroyed before it, so the drop-down never
        // outlives the object its choice property points to.
        std::unique_ptr<QObject> dropDown(component.create());
        QVERIFY2(dropDown, qPrintable(component.errorString()));
        dropDown->setProperty("choice", QVariant::fromValue(&choice));
        QCOMPARE(dropDown->property("selectedIndex").toInt(), -1);

        // Nothing is chosen yet, so the required rule fails, and its message reaches the drop-down
        // through the controller they share.
        QVERIFY(!form.validate());
        QCOMPARE(dropDown->property("errorText").toString(), t("fieldIsRequired"));
        // The signal is declared in QML and has no C++ member to point to, hence the string form.
        QSignalSpy changed(dropDown.get(), SIGNAL(changed(QVariant)));
        // Index 1 is the second item. The signal carries that whole item as a map, while the
        // controller receives only the field named by valueKey, here "USD".
        QMetaObject::invokeMethod(dropDown.get(), "choose", Q_ARG(QVariant, 1));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toMap().value("code").toString(), QStringLiteral("USD"));
        QCOMPARE(choice.value().toString(), QStringLiteral("USD"));
        QVERIFY(form.validate());
        QCOMPARE(dropDown->property("errorText").toString(), QString());
        // A choice made by the controller shows as the selection.
        choice.setValue(QStringLiteral("EUR"));
        // The other direction: the value "EUR" is matched against the items and gives position 0.
        QCOMPARE(dropDown->property("selectedIndex").toInt(), 0);
    }

    void appBarKinds_data()
    {
        QTest::addColumn<QString>("type");
        // This is the icon handed to the bar, whereas the trailing column holds the icon expected
        // on it; they differ when the bar supplies its own.
        QTest::addColumn<QString>("trailingIcon");
        QTest::addColumn<bool>("leading");
        QTest::addColumn<QString>("trailing"); // the icon shown at the right, "" for none
        QTest::newRow("withLeading") << "withLeading" << "" << true << "";
        QTest::newRow("withTrailing") << "withTrailing" << "assets/icons/add.svg" << false << "assets/icons/add.svg";
        QTest::newRow("onlyTitle") << "onlyTitle" << "" << false << "";
        // With no icon given, this type falls back to more_vert; the next row shows that a given
        // icon replaces it.
        QTest::newRow("withTwoIcon without icon") << "withTwoIcon" << "" << true << "assets/icons/more_vert.svg";
        QTest::newRow("withTwoIcon with icon") << "withTwoIcon" << "assets/icons/edit.svg" << true << "assets/icons/edit.svg";
        QTest::newRow("withSupport") << "withSupport" << "" << false << "";
    }

    void appBarKinds()
    {
        QFETCH(QString, type);
        QFETCH(QString, trailingIcon);
        QFETCH(bool, leading);
        QFETCH(QString, trailing);
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        QQmlComponent component(app.view->engine());
        component.setData(QStringLiteral("import QtQuick\nimport Brivane.App\n"
                                         "CustomAppBar { width: 400; title: \"Clients\"; type: \"%1\"; trailingIcon: \"%2\" }")
                              .arg(type, trailingIcon).toUtf8(),
                          QUrl(QStringLiteral("qrc:/test/AppBarTest.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *bar = qobject_cast<QQuickItem *>(object.get());
        // Clicks need the bar to be in the window's scene, which takes a visual parent. Ownership
        // does not move: the unique_ptr still deletes the bar.
        bar->setParentItem(app.view->rootObject());
        QQuickItem *left = AppHarness::findItem(bar, QStringLiteral("appBarLeading"), false);
        QQuickItem *right = AppHarness::findItem(bar, QStringLiteral("appBarTrailing"), false);
        QCOMPARE(left->isVisible(), leading);
        QCOMPARE(right->isVisible(), !trailing.isEmpty());
        if (!trailing.isEmpty())
            QCOMPARE(right->property("iconPath").toString(), trailing);

        QSignalSpy leadingTaps(bar, SIGNAL(leadingTapped()));
        QSignalSpy trailingTaps(bar, SIGNAL(trailingTapped()));
        if (leading) {
            QVERIFY(app.click(left));
            QTRY_COMPARE(leadingTaps.size(), 1);
        }
        if (!trailing.isEmpty()) {
            QVERIFY(app.click(right));
            QTRY_COMPARE(trailingTaps.size(), 1);
        }
        // The sum also catches a tap that sets off the wrong signal. For withLeading it must be 1
        // + 0; a left click that emitted both signals would give 2.
        QCOMPARE(leadingTaps.size() + trailingTaps.size(), int(leading) + int(!trailing.isEmpty()));
    }

    void animationsOfTheAssetsPlayWithQtLottie_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("timer") << "qrc:/assets/json/timer.json";
        QTest::newRow("clock") << "qrc:/assets/json/clock.json";
    }

    void animationsOfTheAssetsPlayWithQtLottie()
    {
        QFETCH(QString, file);
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        QQmlComponent component(app.view->engine());
        component.setData(QStringLiteral("import QtQuick\nimport Qt.labs.lottieqt\n"
                                         "LottieAnimation { loops: 1; autoPlay: true; source: \"%1\" }").arg(file).toUtf8(),
                          QUrl(QStringLiteral("qrc:/test/LottieTest.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        qobject_cast<QQuickItem *>(object.get())->setParentItem(app.view->rootObject());
        // LottieAnimation.Ready is 2; the frame range comes from the file.
        QTRY_COMPARE(object->property("status").toInt(), 2);
        // An animation without frames would have equal bounds, so this shows that the file's
        // content was read and not just found.
        QVERIFY(object->property("endFrame").toInt() > object->property("startFrame").toInt());
    }

    // The dashboard's bar chart: one bar per set and category, standing on
    // the plot's bottom, as tall as its share of the axis' maximum; sets side
    // by side in their slot; a value over the maximum stops at the top.
    void barChartDrawsEachValueAsItsShareOfTheAxis()
    {
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        QQmlComponent component(app.view->engine());
        component.setData(R"(
            import QtQuick
            import Brivane.App
            BarChart {
                width: 600; height: 300
                categories: ["a", "b", "c"]
                maxValue: 4
                sets: [
                    BarChartSet { objectName: "first"; color: "#ff0000"; values: [0, 1, 4] },
                    BarChartSet { objectName: "second"; color: "#0000ff"; values: [2, 6, 3] }
                ]
            })",
                          QUrl(QStringLiteral("qrc:/test/BarChartTest.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *chart = qobject_cast<QQuickItem *>(object.get());
        chart->setParentItem(app.view->rootObject());
        auto *plot = chart->findChild<QQuickItem *>(QStringLiteral("barChartPlot"));
        QVERIFY(plot);
        QTRY_VERIFY(plot->height() > 0);

        // The bars of one colour, left to right.
        auto barsOf = [plot](const QColor &colour) {
            QList<QQuickItem *> bars;
            // Repeated items hang off the item tree, not the object tree.
            QList<QQuickItem *> pending = plot->childItems();
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeLast();
                pending << item->childItems();
                if (item->inherits("QQuickRectangle") && item->property("color").value<QColor>() == colour)
                    bars << item;
            }
            std::sort(bars.begin(), bars.end(), [plot](QQuickItem *a, QQuickItem *b) {
                return a->mapToItem(plot, QPointF()).x() < b->mapToItem(plot, QPointF()).x();
            });
            return bars;
        };
        const QList<QQuickItem *> first = barsOf(QColor("#ff0000"));
        const QList<QQuickItem *> second = barsOf(QColor("#0000ff"));
        QCOMPARE(first.size(), 3);
        QCOMPARE(second.size(), 3);
        const QList<double> firstShares{0.0, 0.25, 1.0};
        const QList<double> secondShares{0.5, 1.0, 0.75};
        const double slot = plot->width() / 3;
        for (int i = 0; i < 3; ++i) {
            for (const auto &[bar, share] : {std::pair{first[i], firstShares[i]}, std::pair{second[i], secondShares[i]}}) {
                const QRectF inPlot = bar->mapRectToItem(plot, QRectF(0, 0, bar->width(), bar->height()));
                QCOMPARE(qRound(inPlot.bottom()), qRound(plot->height()));
                QCOMPARE(qRound(inPlot.height()), qRound(plot->height() * share));
                QVERIFY(inPlot.left() >= slot * i && inPlot.right() <= slot * (i + 1));
            }
            // Side by side, the first set on the left.
            QVERIFY(first[i]->mapToItem(plot, QPointF()).x() < second[i]->mapToItem(plot, QPointF()).x());
        }
    }

    void formElementBuilderLaysOutRowsOfTwelve()
    {
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        QQmlComponent component(app.view->engine());
        component.setData(R"(
            import QtQuick
            import Brivane.App
            FormElementBuilder {
                width: 800; height: 600
                elements: [
                    FormElementModel { col: 12; Rectangle { height: 20 } },
                    FormElementModel { col: 4; Rectangle { height: 20 } },
                    FormElementModel { col: 4; Rectangle { height: 20 } },
                    FormElementModel { col: 4; Rectangle { height: 20 } }
                ]
            })", QUrl(QStringLiteral("qrc:/test/FormTest.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *builder = qobject_cast<QQuickItem *>(object.get());
        builder->setParentItem(app.view->rootObject());
        // A row takes fields until their columns reach 12: the first field fills one row alone,
        // and 4 + 4 + 4 fills the second.
        QTRY_COMPARE(AppHarness::findAll(builder, QStringLiteral("formRow")).size(), 2);
        const auto cells = AppHarness::findAll(builder, QStringLiteral("formCell"));
        const auto spaces = AppHarness::findAll(builder, QStringLiteral("formSpacer"));
        QCOMPARE(cells.size(), 4);
        QCOMPARE(spaces.size(), 3);
        // The three 4-column fields share one row equally.
        QList<qreal> widths;
        for (QQuickItem *cell : cells)
            widths.append(cell->width());
        // Sorting puts the three narrow cells first and the full-width one last, whatever order
        // findAll returns. The indexes are valid because the count of 4 was checked above.
        std::sort(widths.begin(), widths.end());
        QVERIFY(qAbs(widths[0] - widths[2]) < 0.5);
        // Without gaps the wide cell would be three times a narrow one, 800 against about 267; the
        // factor 2.5 asks for only about 667 and leaves room for spacing and rounding.
        QVERIFY(widths[3] > widths[2] * 2.5);
    }

    // The Inter faces shipped in the library register (they are the only
    // ones where the system has no Inter), handed over in place from the
    // uncompressed resource rather than copied.
    void shippedFontsRegisterFromTheLibrary()
    {
        // Handing the bytes over in place depends on this: the data of a compressed resource would
        // not be a readable font.
        QCOMPARE(QResource(QStringLiteral(":/fonts/Inter-Bold.otf")).compressionAlgorithm(), QResource::NoCompression);
        QCOMPARE(AppEngine::registerShippedFonts(), 4);
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Inter")));
        QFont bold(QStringLiteral("Inter"));
        bold.setWeight(QFont::Bold);
        // QFont only holds what was asked for, while QFontInfo tells what was matched, so a
        // substitute family or weight would show here.
        QCOMPARE(QFontInfo(bold).family(), QStringLiteral("Inter"));
        QCOMPARE(QFontInfo(bold).weight(), int(QFont::Bold));
    }
};

QTEST_MAIN(TestComponents)
#include "tst_components.moc"
