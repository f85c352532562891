# Third-party libraries, all from Debian packages installed by scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
