#include "PipelineStages.h"

std::vector<std::unique_ptr<ICommHandover>> MakeFurtherStages() {
    std::vector<std::unique_ptr<ICommHandover>> stages;
    // stages.push_back(std::make_unique<...>()); // a further consumer of every quote
    return stages;
}
