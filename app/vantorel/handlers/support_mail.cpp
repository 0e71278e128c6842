/*
 * Hands out the support address fixed at build time; compiling stops when the build sets none.
 */
#include "handlers/support_mail.hpp"

#ifndef VANTOREL_SUPPORT_MAIL_BUILTIN
#error "the build sets VANTOREL_SUPPORT_MAIL_BUILTIN from the cache variable VANTOREL_SUPPORT_MAIL"
#endif

namespace vantorel::settings {

std::string_view support_mail_address() { return VANTOREL_SUPPORT_MAIL_BUILTIN; }

}  // namespace vantorel::settings
