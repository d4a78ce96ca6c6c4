# Runs the partitions sample twice over one fresh home folder: the first run stores cookies in a
# persistent and an in-memory partition, the second must find the persistent ones only. Both run
# with the umask 022, and what the partitions hold on disk stays private to the user: no file or
# folder under the partitions' folder may be open to the group or to others.
#
#   cmake -DKILN=path -DAPP=dir -DHOME_FOLDER=dir -P check_partitions.cmake

file(REMOVE_RECURSE "${HOME_FOLDER}")
file(MAKE_DIRECTORY "${HOME_FOLDER}")
set(ENV{HOME} "${HOME_FOLDER}")
set(ENV{XDG_CONFIG_HOME} "${HOME_FOLDER}/.config")
set(ENV{XDG_DATA_HOME} "${HOME_FOLDER}/.local/share")
set(ENV{XDG_CACHE_HOME} "${HOME_FOLDER}/.cache")
set(ENV{NODE_EXTRA_CA_CERTS} "")

set(common "^\\{\"early\":\"Cannot use partitions before the app is ready\\.\"\\}\n\\{\"same\":true,\"defaultSame\":true,\"memoryApart\":true,\"optionsIgnored\":true,\"className\":\"Session\",\"accessorsSame\":true,\"apart\":true\\}\n\\{\"shell\":\"Native object is released\",\"member\":\"Native object is released\"\\}\n\\{\"badName\":\"TypeError\"\\}\n")
set(expect_first "${common}\\{\"setErrors\":\\[null,null,null,null,null\\]\\}\n\\{\"all\":\"gone,kept,session\",\"root\":\"kept,session\",\"sessions\":\"session\",\"session\":true,\"expires\":\"number\"\\}\n\\{\"left\":\"kept,session\",\"changes\":\\[\\[\"kept\",\"explicit\",false\\],\\[\"session\",\"explicit\",false\\],\\[\"gone\",\"explicit\",false\\],\\[\"gone\",\"explicit\",true\\]\\]\\}\n$")
set(expect_second "${common}\\{\"persistent\":\"kept,late\",\"memory\":\"\"\\}\n$")

# Standard output goes to a file, where the runtime writes synchronously: no write completion
# then runs the promise continuations that the native answers queued, so they must run by
# themselves.
foreach(phase first second)
  set(out_file "${HOME_FOLDER}/${phase}.out")
  execute_process(COMMAND sh -c "umask 022 && exec \"$0\" \"$@\"" "${KILN}" "${APP}" "${phase}"
                  RESULT_VARIABLE result
                  OUTPUT_FILE "${out_file}" ERROR_VARIABLE err INPUT_FILE /dev/null TIMEOUT 60)
  file(READ "${out_file}" out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${phase} run ended with ${result}\nstdout: ${out}\nstderr: ${err}")
  endif()
  if(NOT out MATCHES "${expect_${phase}}")
    message(FATAL_ERROR "unexpected output of the ${phase} run:\n${out}\nstderr: ${err}")
  endif()
endforeach()

file(GLOB_RECURSE stores LIST_DIRECTORIES true "${HOME_FOLDER}/.config/*/Partitions/*")
if(NOT stores MATCHES "/Cookies(;|$)")
  message(FATAL_ERROR "no cookie file under the partitions' folder: ${stores}")
endif()
execute_process(COMMAND find "${HOME_FOLDER}/.config" -path "*/Partitions*" -perm /077 -print
                OUTPUT_VARIABLE open_to_others RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT open_to_others STREQUAL "")
  message(FATAL_ERROR "partition files or folders open to other users:\n${open_to_others}")
endif()
