# Turns the deployment file (name=value lines, # comments) into a C++ table,
# so every host name, prefix and code table lives in one file chosen at
# build time.
function(lumora_generate_deployment input output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${input}")
  file(STRINGS "${input}" lines ENCODING UTF-8)
  set(entries "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^([A-Za-z0-9_.-]+)=(.*)$")
      message(FATAL_ERROR "deployment file ${input}: bad line: ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND entries "    {\"${name}\", u8\"${value}\"},\n")
  endforeach()
  file(WRITE "${output}.tmp"
"// Generated from the deployment file; do not edit.\n#include \"config/deployment.h\"\n\nnamespace deployment_data {\nextern const DeploymentEntry entries[] = {\n${entries}};\nextern const std::size_t entryCount = sizeof(entries) / sizeof(entries[0]);\n}\n")
  configure_file("${output}.tmp" "${output}" COPYONLY)
endfunction()

# One value of the deployment file, for targets that cannot read the
# generated table (the search client module knows nothing of App).
function(lumora_deployment_value input name outvar)
  file(STRINGS "${input}" lines ENCODING UTF-8 REGEX "^${name}=")
  if(NOT lines)
    message(FATAL_ERROR "deployment file ${input}: ${name} not defined")
  endif()
  list(GET lines 0 line)
  string(REGEX REPLACE "^${name}=" "" value "${line}")
  set(${outvar} "${value}" PARENT_SCOPE)
endfunction()
