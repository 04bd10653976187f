# make package: the Debian package, from a Release build of its own (tests
# off) so that the RelWithDebInfo tree of `make build` is left as it is. The
# .deb is copied into $(BUILD)/.
BUILD_PACKAGE ?= $(BUILD)/package-release

.PHONY: package

package: deps
	cmake -S . -B $(BUILD_PACKAGE) -DCMAKE_BUILD_TYPE=Release -DZOMAR_WITH_TESTS=OFF \
		-DZOMAR_WITH_BENCH=OFF -DZOMAR_WITH_FUZZ=OFF -DZOMAR_SANITIZE= $(CMAKE_ARGS)
	cmake --build $(BUILD_PACKAGE) -j $(JOBS)
	rm -f $(BUILD_PACKAGE)/*.deb
	cd $(BUILD_PACKAGE) && cpack -G DEB
	cp $(BUILD_PACKAGE)/*.deb $(BUILD)/
	@echo "Package: $$(ls $(BUILD)/*.deb)"
