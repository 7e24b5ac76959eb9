#pragma once

#include "services/index.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QStringList>

namespace brivane {

// The currencies offered in the money fields, loaded at start and again
// when another service is chosen. The dashboard and transaction forms take
// the first one as their default whenever the list is or becomes non-empty
// (currenciesChanged).
class CurrencyController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(QStringList currencySymbols READ getCurrencySymbols NOTIFY currenciesChanged)

public:
    explicit CurrencyController(QObject *parent = nullptr);

    // Starts loading the list without waiting for it.
    void onInit() override;
    QCoro::Task<void> load();

    [[nodiscard]] const RecordList<Currency> &currencies() const { return m_currencies; }
    // The display symbol of every currency, in the list's order; a currency
    // without a symbol has nothing to offer and is left out.
    [[nodiscard]] QStringList getCurrencySymbols() const;

Q_SIGNALS:
    void currenciesChanged();

private:
    RecordList<Currency> m_currencies;
};

} // namespace brivane
