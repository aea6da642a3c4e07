# be_add_resources(TARGET RESOURCE_FILE [NO_REGISTER])
# Puts the application's resources (signature, launch flags, supported types, icons; see
# platform/tools/be-rescomp.cpp for the file's form) into the executable, and after each
# build can tell the MIME database about the application (BE_REGISTER_APPS, off by default,
# so that a build writes only into the build tree; it writes to $BE_BOOT, else the user's own
# boot folder). An application registers itself at its first start anyway. Icon paths are
# relative to the project's top folder. NO_REGISTER leaves the database alone (test programs).
option(BE_REGISTER_APPS "Register applications in the MIME database after building them" OFF)

function(be_add_resources target resource_file)
	cmake_parse_arguments(R "NO_REGISTER" "" "" ${ARGN})
	get_filename_component(resources ${resource_file} ABSOLUTE)
	set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
	# The icons are inputs too: a changed PNG rebuilds the resources.
	set(icon_lines)
	if(EXISTS ${resources})
		file(STRINGS ${resources} icon_lines REGEX "^[ \t]*(large_icon|mini_icon)[ \t]")
	endif()
	set(icons)
	foreach(line IN LISTS icon_lines)
		string(REGEX REPLACE "^[ \t]*[a-z_]+[ \t]+([^ \t#]+).*$" "\\1" icon "${line}")
		if(NOT IS_ABSOLUTE ${icon})
			set(icon ${PROJECT_SOURCE_DIR}/${icon})
		endif()
		list(APPEND icons ${icon})
		# The installer puts the same images into the desktop's icon theme.
		if(line MATCHES "^[ \t]*large_icon")
			set_property(TARGET ${target} PROPERTY BE_LARGE_ICON ${icon})
		else()
			set_property(TARGET ${target} PROPERTY BE_MINI_ICON ${icon})
		endif()
	endforeach()
	set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${resources})
	add_custom_command(OUTPUT ${generated}
		COMMAND be-rescomp --root ${PROJECT_SOURCE_DIR} -o ${generated} ${resources}
		DEPENDS be-rescomp ${resources} ${icons}
		COMMENT "Resources of ${target}"
		VERBATIM)
	target_sources(${target} PRIVATE ${generated})
	if(BE_REGISTER_APPS AND NOT R_NO_REGISTER)
		add_custom_command(TARGET ${target} POST_BUILD
			COMMAND be-rescomp --register $<TARGET_FILE:${target}>
			VERBATIM)
	endif()
endfunction()
