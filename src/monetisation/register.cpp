#include "monetisation/register.h"

#include "monetisation/ad_calls.h"
#include "monetisation/ad_facade.h"
#include "monetisation/cross_promotion.h"

namespace game {

void registerMonetisationComponents(plat::Registry& r) {
    r.add<AdCalls>(AdCalls::kType);
    r.add<AnalyticsInit>(AnalyticsInit::kType);

    // Cross-promotion: the keeper, the buttons and the panel parts.
    r.add<cpManager>(cpManager::kType);
    r.add<LoadCp>(LoadCp::kType);
    r.add<DisableAdUi>(DisableAdUi::kType);
    r.add<CrossPromotion>(CrossPromotion::kType);
}

}  // namespace game
