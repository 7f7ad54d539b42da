/*
 * Builds an import error whose message prefixes the cause with its line number.
 */
#include "exchange/import_support.h"

#include "util/format.h"

namespace orvel::exchange {

ImportLineError::ImportLineError(int line, const std::string& cause)
    : Error(Format("Linha %d: %s", line, cause)), line_(line), cause_(cause) {}

}  // namespace orvel::exchange
