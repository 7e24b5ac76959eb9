#include "data_controllers/record_list_controller.h"

#include "data_controllers/core_auth_controller.h"
#include "state/controller_registry.h"

namespace brivane {

DataListController::DataListController(SessionRules rules, QObject *parent)
    : Controller(parent)
    , m_rules(rules)
    , m_auth(Get::find<CoreAuthController>())
{
}

void DataListController::onInit()
{
    Controller::onInit();
    if (!m_auth)
        return;
    connect(m_auth, &CoreAuthController::exampleModeChanged, this,
            [this](bool flag) { _handleExampleModeChanges(flag); });
    connect(m_auth, &CoreAuthController::userChanged, this,
            [this](const std::shared_ptr<UserObject> &user) { _handleAuthChanges(user); });
    if (m_rules.loadAtStart && m_auth->getUser())
        detach(loadList(), "loading a list at start-up");
}

bool DataListController::exampleMode() const
{
    return m_auth && m_auth->getExampleMode();
}

bool DataListController::signedIn() const
{
    return m_auth && m_auth->getUser();
}

void DataListController::_handleAuthChanges(const std::shared_ptr<UserObject> &user)
{
    switch (m_rules.onSignIn) {
    case OnSignIn::LoadIntoEmptyElseEmpty:
        if (!user || !listEmpty())
            emptyList();
        else
            detach(loadList(), "loading a list for the signed-in user");
        return;
    case OnSignIn::LoadAlways:
        if (user)
            detach(loadList(), "loading a list for the signed-in user");
        return;
    case OnSignIn::LoadIntoEmpty:
        if (user && listEmpty())
            detach(loadList(), "loading a list for the signed-in user");
        return;
    }
}

void DataListController::_handleExampleModeChanges(bool flag)
{
    if (flag && listEmpty())
        showSamples();
    else
        emptyList();
}

} // namespace brivane
