# Run by `cmake --install` after the files are in place. Installed straight into a prefix (not
# staged into DESTDIR for a package), the programs are registered in the installing user's MIME
# database and the desktop's caches are brought up to date, as a package's triggers would do.
# A failure here is reported and undoes nothing.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
	return()
endif()
set(bin "${CMAKE_INSTALL_PREFIX}/${BE_INSTALL_BINDIR}")
set(share "${CMAKE_INSTALL_PREFIX}/${BE_INSTALL_DATADIR}")

foreach(app IN LISTS BE_INSTALLED_APPLICATIONS)
	execute_process(COMMAND "${bin}/be-rescomp" --register "${bin}/${app}" RESULT_VARIABLE failed)
	if(failed)
		message(WARNING "${app} is not registered in the MIME database")
	endif()
endforeach()

find_program(update_mime update-mime-database)
if(update_mime)
	execute_process(COMMAND ${update_mime} "${share}/mime")
endif()
find_program(update_desktop update-desktop-database)
if(update_desktop)
	execute_process(COMMAND ${update_desktop} "${share}/applications")
endif()
