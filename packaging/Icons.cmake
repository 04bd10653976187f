# The application icon as PNG files, drawn from the SVG at build time: for the
# hicolor theme (installed by packaging/) and as the windows' bundled icon (a Qt
# resource of TARGET), since Qt draws no SVG without its SVG module.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(ZOMAR_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ZOMAR_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/io.github.zomar_editor.ZomarEditor.svg)
set(ZOMAR_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)

function(zomar_add_icons target)
    set(pngs)
    foreach(size ${ZOMAR_ICON_SIZES})
        set(png ${ZOMAR_ICON_DIR}/${size}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${ZOMAR_ICON_DIR}
            COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --keep-aspect-ratio
                    --output ${png} ${ZOMAR_ICON_SVG}
            DEPENDS ${ZOMAR_ICON_SVG}
            COMMENT "Icon ${size}x${size}"
            VERBATIM)
        list(APPEND pngs ${png})
        string(APPEND entries "    <file>${size}.png</file>\n")
    endforeach()
    # The resource sits in a static library: the program initialises it by name
    # (Q_INIT_RESOURCE(zomar_icons)). Written only when its text changes, so that a configure
    # does not make rcc, the library and every program linking it build again.
    file(CONFIGURE OUTPUT ${ZOMAR_ICON_DIR}/zomar_icons.qrc
        CONTENT "<RCC>\n  <qresource prefix=\"/icons\">\n${entries}  </qresource>\n</RCC>\n"
        @ONLY)
    set_source_files_properties(${ZOMAR_ICON_DIR}/zomar_icons.qrc PROPERTIES OBJECT_DEPENDS "${pngs}")
    qt_add_resources(resource_sources ${ZOMAR_ICON_DIR}/zomar_icons.qrc OPTIONS --name zomar_icons)
    target_sources(${target} PRIVATE ${resource_sources} ${pngs})
    set(ZOMAR_ICON_DIR ${ZOMAR_ICON_DIR} PARENT_SCOPE)
endfunction()
