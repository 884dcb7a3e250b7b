#pragma once
// The monitoring-centre key (1532): company, key number and the key, scrambled with the
// shared text scrambler so that only a client with the same constants reads it.

#include "SimAnswer.h"
#include "SimConfig.h"

namespace sim {

class SimCfmmc {
public:
    explicit SimCfmmc(const SimConfig& config) : config_(config) {}

    SimAnswer key(const SimRow& request) const; // 1532

private:
    const SimConfig& config_;
};

} // namespace sim
