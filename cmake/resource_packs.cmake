# The resource packs that kiln loads at start-up from its own directory: one pack per JSON source
# under app/startup/resources/, and the locale packs under its locales/ folder, written beside the
# executable by tools/make-resource-pack.

file(GLOB _pack_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/app/startup/resources/*.json")
file(GLOB _locale_sources CONFIGURE_DEPENDS
     "${CMAKE_SOURCE_DIR}/app/startup/resources/locales/*.json")
# Files that pack entries name (style sheets, the document viewer's files) are read from the same
# folder or below it.
file(GLOB _pack_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/app/startup/resources/*.css")
# The document viewer's built-in files, in their own folder.
file(GLOB_RECURSE _viewer_files CONFIGURE_DEPENDS
     "${CMAKE_SOURCE_DIR}/app/startup/resources/document_viewer/*")
list(APPEND _pack_files ${_viewer_files})
set(_pack_outputs "")
foreach(_source IN LISTS _pack_sources _locale_sources)
  get_filename_component(_name "${_source}" NAME_WE)
  if(_source IN_LIST _locale_sources)
    set(_output "${CMAKE_BINARY_DIR}/locales/${_name}.pak")
  else()
    set(_output "${CMAKE_BINARY_DIR}/${_name}.pak")
  endif()
  add_custom_command(
      OUTPUT "${_output}"
      COMMAND "${CMAKE_SOURCE_DIR}/tools/make-resource-pack" "${_source}" "${_output}"
      DEPENDS "${_source}" ${_pack_files} "${CMAKE_SOURCE_DIR}/tools/make-resource-pack"
      COMMENT "Writing the resource pack ${_name}.pak"
      VERBATIM)
  list(APPEND _pack_outputs "${_output}")
endforeach()
add_custom_target(kiln_resource_packs ALL DEPENDS ${_pack_outputs})

# The start scripts, one folder per process kind, packed into the resources archive that the
# script environments read their start script from (resources/internal.kiln beside kiln).
file(GLOB_RECURSE _start_scripts CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/app/startup/start_script/*")
set(_start_archive "${CMAKE_BINARY_DIR}/resources/internal.kiln")
add_custom_command(
    OUTPUT "${_start_archive}"
    COMMAND "${CMAKE_SOURCE_DIR}/tools/pack-archive" "${CMAKE_SOURCE_DIR}/app/startup/start_script"
            "${_start_archive}"
    DEPENDS ${_start_scripts} "${CMAKE_SOURCE_DIR}/tools/pack-archive"
    COMMENT "Packing the start scripts into resources/internal.kiln"
    VERBATIM)
add_custom_target(kiln_start_scripts ALL DEPENDS "${_start_archive}")
