/*
 * Answers a request to sign in with Apple by logging a warning and emitting error(), without
 * contacting any service.
 */
#include "network/applesigninhandler.h"

#include "util/logging.h"

namespace velomira::network {

void AppleSignInHandler::performSignIn()
{
    qCWarning(lcNet) << "AppleSignInHandler::performSignIn called on a non-iOS platform";
    emit error(QStringLiteral("Sign in with Apple is only available on iOS."));
}

} // namespace velomira::network
