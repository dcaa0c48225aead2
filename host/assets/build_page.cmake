# Builds the page into OUT_DIR: `npm ci` first when node_modules is missing or older than the
# lock file, then `npm run build`. Run with cmake -P; PAGE_DIR, OUT_DIR and STAMP are given.
find_program(NPM npm REQUIRED)

set(installed "${PAGE_DIR}/node_modules/.package-lock.json")
if(NOT EXISTS "${installed}" OR "${PAGE_DIR}/package-lock.json" IS_NEWER_THAN "${installed}")
    execute_process(COMMAND "${NPM}" ci --no-audit --no-fund
                    WORKING_DIRECTORY "${PAGE_DIR}" COMMAND_ERROR_IS_FATAL ANY)
endif()

set(ENV{TESSAREL_PAGE_OUT_DIR} "${OUT_DIR}")
execute_process(COMMAND "${NPM}" run --silent build
                WORKING_DIRECTORY "${PAGE_DIR}" COMMAND_ERROR_IS_FATAL ANY)
file(TOUCH "${STAMP}")
