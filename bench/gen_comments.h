// The comments the source generators put on their lines: one list, so that
// every workload's comments read alike. No ':' (xa takes it for a statement
// separator) and no directive name.
#pragma once

#include <cstddef>

inline constexpr const char* GEN_COMMENTS[] = {
    "; keep the sum for the next pass",
    "; wait until the converter is ready",
    "; step to the next table slot",
    "; scale the sample before storing",
    "; count down the outer loop",
    "; select the page of the lookup table",
    "; restore the flags from the saved copy",
    "; skip ahead when the input is zero",
};
inline constexpr size_t GEN_COMMENT_COUNT = sizeof(GEN_COMMENTS) / sizeof(GEN_COMMENTS[0]);
