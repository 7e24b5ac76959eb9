#pragma once

// A small month of work for report tests: two clients, one project each, two
// currencies (dollars by code, lira by symbol only), logs on both sides of
// the January/February boundary, one log kept out of billing and one log
// outside every range the tests ask for (it still counts for the budget).
#include "reports/billing_source.h"
#include "reports/report.h"

#include <QHash>

#include <memory>

namespace brivane::testing {

class FakeBilling : public BillingSource
{
public:
    QHash<qint64, ProjectBillingWire> projects;
    QHash<qint64, bool> logs;

    std::optional<ProjectBillingWire> projectBilling(qint64 projectId) const override
    {
        if (!projects.contains(projectId))
            return std::nullopt;
        return projects.value(projectId);
    }
    std::optional<bool> logBillable(qint64 logId) const override
    {
        if (!logs.contains(logId))
            return std::nullopt;
        return logs.value(logId);
    }
};

struct ReportFixture
{
    // Acme pays $60.00 an hour for "Website", rounded up to 15 minutes per
    // entry. Birlik pays a fixed ₺10,000.00 for "Katalog", its time rounded
    // to the nearest 6 minutes on each group's total.
    static constexpr qint64 acme = 11, birlik = 12;
    static constexpr qint64 website = 21, katalog = 22;

    RecordList<Client> clients;
    RecordList<Project> projects;
    RecordList<LogObject> logs;
    RecordList<Currency> currencies;
    FakeBilling billing;

    ReportFixture()
    {
        clients = {client(acme, QStringLiteral("Acme")), client(birlik, QStringLiteral("Birlik Yayınları"))};
        auto w = std::make_shared<Project>();
        w->id = website;
        w->name = QStringLiteral("Website");
        w->clientId = acme;
        w->hourlyRate = 60.0;
        w->currency = QStringLiteral("USD");
        w->currencySymbol = QStringLiteral("$");
        auto k = std::make_shared<Project>();
        k->id = katalog;
        k->name = QStringLiteral("Katalog");
        k->clientId = birlik;
        k->totalBudget = 10000.0;
        k->currencySymbol = QStringLiteral("₺");
        projects = {k, w};
        auto tl = std::make_shared<Currency>();
        tl->id = 2;
        tl->code = QStringLiteral("TRY");
        tl->symbols = QStringLiteral("₺");
        currencies = {tl};

        logs = {
            log(1, website, {2026, 1, 30}, 3000, QStringLiteral("Design, \"home\" page")), // 50 min
            log(2, website, {2026, 1, 31}, 1270, QStringLiteral("Fixes")),                 // 21 min
            log(3, website, {2026, 2, 1}, 600, QStringLiteral("Call about the invoice")),  // 10 min, not billed
            log(4, website, {2026, 2, 2}, 2230, QStringLiteral("Contact form")),           // 37 min
            log(5, katalog, {2026, 1, 31}, 2700, QStringLiteral("Dizgi")),                 // 45 min
            log(6, katalog, {2026, 2, 1}, 4020, QStringLiteral("Kapak tasarımı")),         // 67 min
            log(7, katalog, {2026, 2, 3}, 1530, QStringLiteral("Düzeltmeler")),            // 26 min
            log(8, katalog, {2026, 3, 10}, 3600, QStringLiteral("Baskı öncesi")),          // 60 min
        };
        billing.projects.insert(website, ProjectBillingWire{QStringLiteral("up"), 15, QStringLiteral("entry"), true});
        billing.projects.insert(katalog,
                                ProjectBillingWire{QStringLiteral("nearest"), 6, QStringLiteral("total"), true});
        billing.logs.insert(3, false);
    }

    [[nodiscard]] ReportSources sources(bool withBilling = true) const
    {
        return ReportSources{logs, projects, clients, currencies, withBilling ? &billing : nullptr};
    }

    static RecordPtr<Client> client(qint64 id, const QString &name)
    {
        auto c = std::make_shared<Client>();
        c->id = id;
        c->name = name;
        return c;
    }
    static RecordPtr<LogObject> log(qint64 id, qint64 project, QDate day, qint64 seconds, const QString &title)
    {
        auto l = std::make_shared<LogObject>();
        l->id = id;
        l->projectId = project;
        l->date = QDateTime(day, QTime(10, 0));
        l->second = seconds;
        l->title = title;
        return l;
    }
};

} // namespace brivane::testing
