/*
 * Fills the view of an opened buff capsule: the icon by item id, the amount as GachaRules words
 * it, and the halves through GachaBallCard; a missing picture or text is skipped.
 */
#include "progression/GachaBallItem.h"

#include "core/ui/ImageManager.h"
#include "progression/GachaBallCard.h"

void GachaBallItem::SetBallItem(int itemId, int amount, GachaRules::BallImageType look) {
    if (engine::Image* icon = ItemImage.get())
        if (ImageManager* images = ImageManager::Instance()) icon->sprite = images->GetIconImage(itemId);
    if (engine::Text* label = ItemText.get()) label->text = GachaRules::AmountText(amount);
    GachaBallCard::SetBallSprites(UpBallImage.get(), DownBallImage.get(), look);
}
