# be_man_pages(PROGRAM...): each program's manual page in section 1, made from its page
# source NAME.1.in beside the program's first source file and its own --help (cmake/ManPage.cmake),
# into build/man, and installed into share/man/man1.
function(be_man_pages)
	set(pages)
	foreach(program IN LISTS ARGN)
		# Beside the program's first source file.
		get_target_property(folder ${program} SOURCE_DIR)
		get_target_property(sources ${program} SOURCES)
		list(GET sources 0 first)
		get_filename_component(first ${first} ABSOLUTE BASE_DIR ${folder})
		get_filename_component(folder ${first} DIRECTORY)
		set(source ${folder}/${program}.1.in)
		if(NOT EXISTS ${source})
			message(AUTHOR_WARNING "${program} has no manual page: ${source} is missing")
			continue()
		endif()
		set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
		add_custom_command(OUTPUT ${page}
			COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DSOURCE=${source}
				-DOUTPUT=${page} -DVERSION=${PROJECT_VERSION} -DBOOT=${CMAKE_BINARY_DIR}/man/run
				-P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
			DEPENDS ${program} ${source} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
			COMMENT "Manual page of ${program}")
		list(APPEND pages ${page})
	endforeach()
	add_custom_target(man-pages ALL DEPENDS ${pages})
	install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
