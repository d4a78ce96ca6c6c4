# The Unicode data file that kiln maps from its own directory at start-up in the script-runtime
# mode: the common data package of the system's ICU data library, copied out of the library's data
# section at build time and written beside the executable.

set(KILN_UNICODE_DATA_NAME "ucdata.bin" CACHE INTERNAL "")

pkg_get_variable(_icu_libdir icu-uc libdir)
string(REGEX MATCH "^[0-9]+" _icu_major "${kiln_dep_icu_PC_icu-uc_VERSION}")
find_file(KILN_ICU_DATA_LIBRARY
    NAMES libicudata.so.${_icu_major} libicudata.so
    PATHS "${_icu_libdir}" NO_DEFAULT_PATH)
if(NOT KILN_ICU_DATA_LIBRARY)
  message(FATAL_ERROR "The ICU data library (libicudata) was not found in ${_icu_libdir}")
endif()

set(KILN_UNICODE_DATA_FILE "${CMAKE_BINARY_DIR}/${KILN_UNICODE_DATA_NAME}")
add_custom_command(
    OUTPUT "${KILN_UNICODE_DATA_FILE}"
    COMMAND "${CMAKE_SOURCE_DIR}/tools/extract-unicode-data" "${KILN_ICU_DATA_LIBRARY}"
            "${KILN_UNICODE_DATA_FILE}"
    DEPENDS "${KILN_ICU_DATA_LIBRARY}" "${CMAKE_SOURCE_DIR}/tools/extract-unicode-data"
    COMMENT "Extracting the Unicode data file from ${KILN_ICU_DATA_LIBRARY}"
    VERBATIM)
add_custom_target(kiln_unicode_data ALL DEPENDS "${KILN_UNICODE_DATA_FILE}")
