# make package: the Debian package, from a Release build of its own (tests off,
# Debian's compiler and linker flags; see packaging/build-deb.sh), so the tree of
# `make build` is left as it is. The .deb is copied into $(BUILD)/.

# The release preset's folder.
BUILD_PACKAGE := $(BUILD)/package-release

.PHONY: package

package: deps
	JOBS=$(JOBS) packaging/build-deb.sh . $(BUILD_PACKAGE) $(CMAKE_ARGS)
	cp $(BUILD_PACKAGE)/*.deb $(BUILD)/
	@ls $(BUILD)/*.deb
