/*
 * Spending raises one high-water mark, which also retires every older press.
 */
#include "policy/user_actions.h"

namespace kavetta::policy {

bool UserActions::spend(platform::UserAction action)
{
    if (!is_unspent(action))
        return false;
    m_spent = action;
    return true;
}

} // namespace kavetta::policy
