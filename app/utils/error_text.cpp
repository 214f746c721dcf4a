/*
 * Rethrows a stored exception to read its what() text; anything else gets a fixed text.
 */
#include "error_text.h"

QString describeError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
