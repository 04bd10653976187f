# make package: the Debian source package and its binaries, built from debian/ with
# dpkg-buildpackage in a copy of the source under $(PACKAGE_WORK) (packaging/build-package.sh),
# the build's own tests included; lintian then checks them as the archive would, and the
# results are copied into $(BUILD)/.
# make package-check: the built package installed in a minimal Debian 12 chroot and checked
# there by its autopkgtest (packaging/package-check.sh); needs root, as chroots do.
PACKAGE_WORK  := $(BUILD)/package
PACKAGE_FILES  = $(PACKAGE_WORK)/*.dsc $(PACKAGE_WORK)/*.orig.tar.* $(PACKAGE_WORK)/*.debian.tar.* \
                 $(PACKAGE_WORK)/*.deb $(PACKAGE_WORK)/*.changes $(PACKAGE_WORK)/*.buildinfo

.PHONY: package package-check

package: deps
	@mkdir -p $(BUILD)
	DEB_BUILD_OPTIONS="parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" \
	    packaging/build-package.sh . $(PACKAGE_WORK) > $(PACKAGE_WORK).log
	lintian --pedantic --display-info --fail-on error,warning,pedantic --tag-display-limit 0 \
	    $$(tail -n 1 $(PACKAGE_WORK).log)
	cp $(PACKAGE_FILES) $(BUILD)/
	@ls $(BUILD)/zomar-editor*_*

package-check: package
	packaging/package-check.sh $$(tail -n 1 $(PACKAGE_WORK).log) $(BUILD)/package-check
