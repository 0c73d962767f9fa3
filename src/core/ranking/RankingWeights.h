#pragma once
// The weights of the local ranker's signals. Plain value.

namespace qv {

struct RankingWeights {
    double semantic = 0.5;
    double lexical = 0.25;
    double entity = 0.4;  // weighs the larger of the entity and the name signal
    double recency = 0.15;
    double frequency = 0.1;
    double keywordFloor = 0.7;  // not a weight: the lowest score of a folder whose keyword matched

    bool operator==(const RankingWeights&) const = default;
};

}  // namespace qv
