"""The shop panel: the leaf shop (what the panel shows by default) and the skin shop over it."""

from scenekit import comp, image, obj, rect, text
from widgets import BODY, DARK, LABEL, THUMB, button, label, panel

LEAF_NAMES = ["Seagrass", "Kelp", "Reef rock", "Clam bed", "Anemones", "Clean outflow", "Clean beach", "Wind farm",
              "Mangrove"]


# The shop's layout in reference pixels (1920 x 1080, y down from the centre): the panel below the tabs,
# the back button and the coin total outside it at the top corners, the title and the leaf ring in the
# panel's top band, and three rows of three cards under them.
PANEL_POS, PANEL_SIZE = (0, 50), (1400, 860)  # y 150 to 1010; 1400 wide fits the narrowest view (4:3 is 1440)
TITLE_Y = -325  # the panel's top band, above the cards
CARD = (420, 210)  # the card picture's size
# The price button, the art's 240 x 90 a little taller. A thumb hits the whole card (a tap on it does what
# the price does), 210 pixels high, well over a thumb's 7 mm (widgets.THUMB).
PRICE = (250, 112)
TAB_Y = -435  # the tabs overlap the panel's top rim a little, as tabs of the panel
TAB_H = THUMB  # a thumb's 7 mm on the smallest phone; the tab still ends 30 pixels under the view's top edge


def grid_pos(i, cols=3, dx=440, dy=232, top=-145):
    """A card's centre: 20 pixels between columns, 22 between rows, the last row 46 over the panel's foot."""
    r, c = divmod(i, cols)
    return ((c - (cols - 1) / 2) * dx, top + r * dy)


def price_button(name, label_behaviour):
    """Child 0 of a buy button: the price button with its label; child 1: the marker once owned."""
    k = PRICE[0] / 240  # the label sits right of the button's coin, at the button's scale
    price = obj(name + "Price", rect(pos=(0, 0), size=PRICE), image("button-price"), comp("Button"), oid=price_id(name),
                children=[obj(name + "PriceLabel", rect(pos=(30 * k / LABEL, 0), size=(150 * k / LABEL, 70 * k / LABEL)),
                              text("0", 16 * k, DARK), label_behaviour, scale=(LABEL, LABEL))])
    done = obj(name + "Done", rect(size=(PRICE[1], PRICE[1])), image("marker-done", raycast=False))
    return [price, done]


def price_id(name):
    return name.lower() + "-price"


def leaf_card(i):
    # The name across the top, the item's badge at the left, its price button at the right. The whole card
    # is a button: a tap on it buys as the price button does.
    x, y = grid_pos(i)
    return obj(f"Leaf{i}", rect(pos=(x, y), size=CARD), image("card"), comp("Button"),
               comp("ShopCard", priceButton="@" + price_id(f"Leaf{i}")), children=[
        obj(f"Leaf{i}Name", rect(pos=(0, -66), size=(380 / LABEL, 46 / LABEL)),
            text(LEAF_NAMES[i], BODY, DARK), scale=(LABEL, LABEL)),
        obj(f"Leaf{i}Icon", rect(pos=(-140, 24), size=(120, 120)), image(f"leaf-{i}-icon", aspect=True, raycast=False)),
        obj(f"Leaf{i}Buy", rect(pos=(76, 26), size=PRICE), comp("BuyButtonScript", ArrayNumber=i),
            children=price_button(f"Leaf{i}", comp("BuyButtonTextScript"))),
    ])


def skin_card(i):
    x, y = grid_pos(i)
    return obj(f"SkinCard{i}", rect(pos=(x, y), size=CARD), image("card"), children=[
        # The select button is the card's highlight: shown for the selected skin, clear for the others. It
        # covers the card, so a tap on the card selects an owned skin and buys one that is not owned yet.
        obj(f"SkinSelect{i}", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), image("card-selected"),
            comp("Button"), comp("SkinSelectedUI", index=i), comp("ShopCard", priceButton="@" + price_id(f"Skin{i}"))),
        obj(f"SkinIcon{i}", rect(pos=(-135, 0), size=(130, 130)), image(f"skin-{i}-icon", aspect=True, raycast=False)),
        obj(f"SkinBuy{i}", rect(pos=(76, 0), size=PRICE), comp("SkinBuyButtonScript", ArrayNumber=i),
            children=price_button(f"Skin{i}", comp("BuyButtonTextScriptSkin"))),
    ])


def tab(name, action, picture, pos):
    return obj(name, rect(anchor=(0.5, 0.5), pos=pos, size=(320, TAB_H)), image(picture), comp("Button"),
               comp("ButtonScript", MethodName=action),
               children=[obj(name + "Icon", rect(size=(80, 80)), image("icon-leaf" if "Leaf" in action else "icon-skin",
                                                                         raycast=False))])


def shop_menu():
    # The back button sits on the shop panel itself so it also closes the skin shop's view.
    # The skin shop covers the leaf shop's panel with an opaque backing of its own, inside the panel's rim.
    backing = (PANEL_SIZE[0] - 40, PANEL_SIZE[1] - 40)
    skin_shop = obj("SkinShop", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), oid="skinshop", panel=True,
                    children=[obj("SkinShopBacking", rect(pos=PANEL_POS, size=backing), image(None, color="#eef6fa")),
                              obj("SkinShopCard", rect(pos=PANEL_POS, size=PANEL_SIZE), image("panel-shop")),
                              label("SkinTitle", "Skins", (0.5, 0.5), (0, TITLE_Y), (600, 90), color=DARK,
                                    font_size=22)] +
                    [skin_card(i) for i in range(9)] +
                    [tab("LeafTabOver", "LoadLeafShop", "button-tab", (-170, TAB_Y)),
                     tab("SkinTabOver", "LoadSkinShop", "button-tab-on", (170, TAB_Y))])
    leaf = [obj("LeafShopCard", rect(pos=PANEL_POS, size=PANEL_SIZE), image("panel-shop")),
            label("LeafTitle", "Heal the sea", (0.5, 0.5), (0, TITLE_Y), (600, 90), color=DARK, font_size=22),
            # The ring sits in the panel's top band at the right, clear of the cards and the rim, and
            # wholly under the skin shop's backing (which starts 20 pixels inside the panel).
            obj("LeafRing", rect(pos=(580, TITLE_Y + 20), size=(120, 120)), image("ring-back", raycast=False), children=[
                obj("LeafRingFill", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)),
                    image("ring-fill", fill="Radial360", amount=0.0, raycast=False), comp("LeafCircleFill"))])]
    leaf += [leaf_card(i) for i in range(9)]
    leaf += [tab("LeafTab", "LoadLeafShop", "button-tab-on", (-170, TAB_Y)),
             tab("SkinTab", "LoadSkinShop", "button-tab", (170, TAB_Y)),
             skin_shop,
             # Back and the coin total sit in the top corners, outside the panel, where every screen
             # shape leaves room for them.
             button("ShopBack", "icon-back", "UnloadStore", anchor=(0, 0), pos=(100, 100), size=(THUMB, THUMB),
                    face="button-round-blue", back=True),
             obj("ShopCoinPlate", rect(anchor=(1, 0), pivot=(1, 0), pos=(-40, 25), size=(320, 110)),
                 image("plate-coins"),
                 children=[label("ShopCoins", "0", (0.5, 0.5), (40, 0), (220, 90), comp("TextCoins2"))])]
    return panel("ShopMenu", "ShopMenu", children=leaf)


def catalogue():
    return obj("LeafCatalogue", comp("ObstacleManager"),
               notes="The leaf shop's catalogue: what is bought, the prices and the green percent.")
