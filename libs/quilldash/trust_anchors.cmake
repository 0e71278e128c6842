# Writes OUTPUT, a C++ source holding every certificate of CERT_DIR (the public web roots of Debian's
# ca-certificates) as one PEM text. Run at build time: cmake -DCERT_DIR=... -DOUTPUT=... -P trust_anchors.cmake
file(GLOB certificates "${CERT_DIR}/*.crt")
list(SORT certificates)
list(LENGTH certificates count)
if(count EQUAL 0)
  message(FATAL_ERROR "no certificates in ${CERT_DIR}")
endif()
set(pem "")
foreach(certificate IN LISTS certificates)
  file(READ "${certificate}" content)
  string(APPEND pem "${content}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${CERT_DIR} (${count} certificates); do not edit.
#include \"trust_anchors.hpp\"

namespace quilldash::detail {

std::string_view public_trust_anchors() {
    static constexpr char pem[] = R\"pem(${pem})pem\";
    return std::string_view(pem, sizeof pem - 1);
}

}  // namespace quilldash::detail
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
