#pragma once
// The address the settings' support row shows and hands to the mail program. It is a setting of the build
// (the CMake cache variable VANTOREL_SUPPORT_MAIL).

#include <string_view>

namespace vantorel::settings {

std::string_view support_mail_address();

}  // namespace vantorel::settings
