# The README's commands. Each installs what it needs first.
RUN_PACKAGES := cmake make g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev \
                hershey-fonts-data console-setup-linux libsndfile1-dev libcli11-dev
TEST_PACKAGES := $(RUN_PACKAGES) libgtest-dev xvfb xauth xdotool x11-utils sox

JOBS := $(shell nproc)
RUN_DIR := run

.PHONY: run test deps-run deps-test build-release build-test

run: build-release
	mkdir -p $(RUN_DIR)
	for f in noterama.pal pointer.spr finger.spr; do \
	  [ -e $(RUN_DIR)/$$f ] || cp build/release/data/$$f $(RUN_DIR)/; done
	cp noterama.doc $(RUN_DIR)/ 2>/dev/null || true
	cd $(RUN_DIR) && ../build/release/noterama

test: build-test
	cd build/test && ctest --output-on-failure -j $(JOBS)

deps-run:
	@./tools/install-packages $(RUN_PACKAGES)

deps-test:
	@./tools/install-packages $(TEST_PACKAGES)

build-release: deps-run
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

build-test: deps-test
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DNOTERAMA_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
