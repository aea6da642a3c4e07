# Writes a program's manual page: its page source (NAME.1.in beside the program's sources)
# with @VERSION@ replaced and @USAGE@ replaced by what `PROGRAM --help` prints, set as it is.
#   cmake -DPROGRAM=... -DSOURCE=... -DOUTPUT=... -DVERSION=... -DBOOT=FOLDER -P ManPage.cmake
# The program runs in a boot folder and a runtime folder of the build's own, so that it
# touches nothing of the user's and nothing outside the build.
set(ENV{BE_BOOT} "${BOOT}/boot")
file(MAKE_DIRECTORY "${BOOT}/runtime")
set(ENV{XDG_RUNTIME_DIR} "${BOOT}/runtime")
set(ENV{BE_DISPLAY} headless)
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE usage ERROR_VARIABLE errors
	TIMEOUT 30)
if(usage STREQUAL "")
	message(FATAL_ERROR "${PROGRAM} --help printed no usage: ${errors}")
endif()
# Set as it is: no line may start a request, and a backslash is printed as one.
string(REPLACE "\\" "\\e" usage "${usage}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" usage "${usage}")
string(REGEX REPLACE "\n$" "" usage "${usage}")
set(USAGE ".nf\n${usage}\n.fi")
configure_file("${SOURCE}" "${OUTPUT}" @ONLY)
