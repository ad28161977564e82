# One set of warnings for all of the project's own code, tests included:
# link cpuprobe_warnings PRIVATE. CI turns warnings into errors with
# -DCPUPROBE_WERROR=ON; everyday builds keep going and show them.
option(CPUPROBE_WERROR "Treat warnings in the project's own code as errors" OFF)

add_library(cpuprobe_warnings INTERFACE)
if(MSVC)
    target_compile_options(cpuprobe_warnings INTERFACE /W4 $<$<BOOL:${CPUPROBE_WERROR}>:/WX>)
else()
    target_compile_options(cpuprobe_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion
        $<$<BOOL:${CPUPROBE_WERROR}>:-Werror>)
endif()
