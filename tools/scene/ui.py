"""The manager object, the menus, the HUD and the loading screen."""

from scenekit import comp, image, obj, rect, text
from widgets import BODY, DARK, LABEL, REF, THUMB, button, label, panel

import shop


# The sound table: clip, volume and loop of every name the game plays. Effects sit about 5 dB over the
# in-run music (which the menus turn down to 0.3 and 0.05 of full); the loops are the three music beds
# and the two sounds that last while a state lasts (the alarm while the air is low, breathing at the
# surface).
SOUNDS = [
    ("TitleMusic", 0.55, True), ("Theme", 0.3, True), ("waterAmbience", 0.35, True),
    ("collectCoin", 0.5, False), ("PlayerDead", 0.6, False), ("alarm", 0.35, True), ("breathe", 0.3, True),
    ("bubbleComplete", 0.45, False), ("Splash", 0.45, False), ("Splash2", 0.4, False), ("GameOver", 0.6, False),
    ("NewHighscore", 0.6, False), ("ScoreCounter", 0.35, False), ("Beep", 0.45, False),
    ("buttonClick", 0.5, False), ("Click", 0.5, False), ("cantBuy", 0.55, False), ("Purchase", 0.55, False),
    ("CoinCounter", 0.45, False),
]


def manager(scroll):
    return obj("GameManager",
               comp("GameManager", PlayerSpeed=0.0, ScrollingSpeed=scroll, restartDelay=1.0),
               comp("MenuManager", SkinShop="@skinshop", ResetQuestion="@resetquestion"),
               comp("AudioManager", Sounds=[{"name": n, "clip": n, "volume": v, "loop": loop} for n, v, loop in SOUNDS]),
               tag="GameManager", oid="manager",
               notes="One persistent object with the game, menu and audio managers. PlayerSpeed only feeds "
                     "the swimmer's nominal speed (nothing reads it): 0. The end-of-run screen comes one "
                     "second after the run ends, time to see the swimmer sink.")


# ---- the panels --------------------------------------------------------------------------------------------

def start_menu():
    return panel("StartMenu", "StartMenu", backdrop=False, children=[
        # The logo ends 280 pixels down, over the swimmer's start (y 1.3, about 400 pixels down), and
        # 700 wide it leaves the coin plate its corner even at 4:3 (the canvas 1440 wide).
        obj("Logo", rect(anchor=(0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(700, 229)), image("logo", aspect=True)),
        button("PlayButton", "icon-play", "LoadPlayMenu", pos=(0, 60), size=(260, 260)),
        label("Hint", "Hold to swim up - let go to dive", (0.5, 0.5), (0, 230), (1000, 80), font_size=16),
        button("SettingsButton", "icon-settings", "LoadSettingsMenu", anchor=(0, 1), pos=(130, -130),
               face="button-round-blue"),
        button("ShopButton", "icon-shop", "LoadStore", anchor=(1, 1), pos=(-130, -130)),
        # A browser page cannot close itself: the exit button is for the desktop only.
        button("ExitButton", "icon-exit", "Exit", anchor=(0, 0), pos=(110, 110), size=(THUMB, THUMB),
               face="button-round-blue") | {"quitsOnly": True},
        high_score_plate("HighScore", (0, -150), anchor=(0.5, 1)),
        obj("CoinPlate", rect(anchor=(1, 0), pivot=(1, 0), pos=(-40, 40), size=(320, 110)), image("plate-coins"),
            children=[label("CoinTotal", "0", (0.5, 0.5), (40, 0), (220, 90), comp("TextCoins2"))]),
    ])


# Air units: 70 a step under water (50 steps a second) makes 12 s of air; 380 a step at the surface fills the
# bar again in 2.2 s. The bar turns red at 30 %, 3.6 s before the end: time to see it and climb from the sand.
AIR_MAX = 42000.0
AIR_SCALE = 0.85  # the air bar's art (560 x 80) drawn smaller: 476 pixels leave the score room at 4:3


def air_bar():
    # BubbleControl's object: its first child holds the alarm marker, then the bar's fill image. The
    # alarm flashes over the bar's bubble, so the bar and the alarm together end at 516 pixels, left of
    # the score plate even on the narrowest view (4:3, where the canvas is 1440 wide).
    k = AIR_SCALE
    return obj("Air", rect(anchor=(0, 0), pivot=(0, 0), pos=(40, 28), size=(560 * k, 80 * k)), image("air-frame"),
               comp("BubbleControl", airMax=AIR_MAX),
               children=[obj("AirParts", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), children=[
                   obj("Alarm", rect(anchor=(0, 0.5), pos=(44 * k, 0), size=(80 * k, 80 * k)), image("air-alarm"),
                       comp("transparencyShift")),
                   obj("AirFill", rect(anchor=(0, 0), pivot=(0, 0), pos=(96 * k, 22 * k), size=(448 * k, 36 * k)),
                       image("air-fill", fill="Horizontal", amount=1.0, raycast=False)),
               ])],
               notes="airMax 42000 with -70 a step lasts 12 s under water. Every run starts just under the "
                     "surface; a new player who lets go rests on the sand and still has, once the bar turns "
                     "red, a second more than the 2.5 s climb. One breath reaches over several segments, "
                     "but staying down drowns within four. At the surface 380 a step fills it again in 2.2 s.")


def play_menu():
    return panel("PlayMenu", "PlayMenu", backdrop=False, children=[
        # The score plate spans 530 to 910 of a 4:3 canvas, clear of the air bar (to 516).
        obj("ScorePlate", rect(anchor=(0.5, 0), pivot=(0.5, 0), pos=(0, 28), size=(380, 110)), image("plate-score"),
            children=[label("Score", "0", (0.5, 0.5), (0, 0), (340, 92), comp("TextScore"))]),
        obj("RunCoinPlate", rect(anchor=(0, 0), pivot=(0, 0), pos=(40, 112), size=(320, 110)), image("plate-coins"),
            children=[label("RunCoins", "0", (0.5, 0.5), (40, 0), (220, 90), comp("TextCoins"))]),
        button("PauseButton", "icon-pause", "LoadPauseMenu", anchor=(1, 0), pos=(-110, 110), size=(150, 150),
               back=True),
        air_bar(),
        # The first-run hint about air, under the score plate, near the surface it points to.
        obj("AirHint", rect(anchor=(0.5, 0), pivot=(0.5, 0), pos=(0, 160), size=(680, 90)), comp("AirHint"),
            children=[obj("AirHintPlate", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)),
                          image("plate-score", raycast=False), children=[
                obj("AirHintIcon", rect(anchor=(0, 0.5), pos=(50, 0), size=(64, 64)), image("icon-air", raycast=False)),
                label("AirHintLabel", "Swim up to breathe", (0.5, 0.5), (40, 0), (560, 80), font_size=16)])]),
    ])


def pause_menu():
    return panel("PauseMenu", "PauseMenu", picture="panel-small", size=(800, 560), children=[
        label("PausedTitle", "Paused", (0.5, 0.5), (0, -170), (600, 100), color=DARK, font_size=24),
        button("ResumeButton", "icon-resume", "Resume", pos=(0, 20), size=(220, 220), back=True),
        button("HomeButton", "icon-home", "LoadStartMenu", pos=(-250, 150), size=(150, 150), face="button-round-blue"),
        button("PauseSettingsButton", "icon-settings", "LoadSettingsMenu", pos=(250, 150), size=(150, 150),
               face="button-round-blue"),
    ])


def countdown():
    return panel("Countdown", "Countdown", backdrop=False, children=[
        # The label comes first: the menus show the panel's first child for the count. Its bubble is an
        # image on the same object, ahead of the text, so the number is drawn over the bubble.
        obj("CountdownLabel", rect(size=(260 / LABEL, 260 / LABEL)), image("countdown-bubble", raycast=False),
            text("3", 40, DARK), comp("CountdownControl"), scale=(LABEL, LABEL)),
    ])


def toggle(name, action, on, off, pos, size=(170, 170)):
    oid = name.lower()
    return button(name, None, action, pos=pos, size=size, face=on, oid=oid,
                  binds=[{"object": "@" + oid, "type": "ChangeButtonSprite", "operation": "ChangeImage"}],
                  extra=[comp("ChangeButtonSprite", onSprite=on, offSprite=off, button="@" + oid)])


def settings_menu():
    # In the 1040 x 600 panel (y from -300 to 300): the title, a row of three round buttons (music, sound,
    # reset), the reset's warning under them, and back at the foot, all inside the panel's rim. The panel is
    # as wide as the warning needs at a phone's body-text size.
    return panel("SettingsMenu", "SettingsMenu", picture="panel-wide", size=(1040, 600), children=[
        label("SettingsTitle", "Settings", (0.5, 0.5), (0, -200), (600, 100), color=DARK, font_size=24),
        toggle("MusicToggle", "SetMusic", "toggle-music-on", "toggle-music-off", (-230, -55)),
        toggle("SoundToggle", "SetSound", "toggle-sound-on", "toggle-sound-off", (0, -55)),
        # One tap must not wipe all progress: the reset button asks first.
        button("ResetButton", "icon-reset", None, pos=(230, -55), size=(170, 170), face="button-round-blue",
               binds=[CLICK, menu_op("LoadResetQuestion")]),
        label("ResetHint", "Reset clears coins, high score and purchases", (0.5, 0.5), (0, 80), (960, 60),
              color=DARK, font_size=BODY),
        button("SettingsBack", "icon-back", "UnloadSettingsMenu", pos=(0, 195), size=(THUMB, THUMB),
               face="button-round-blue", back=True),
        reset_question(),
    ])


def reset_question():
    # Over the settings panel, with a shade of its own so nothing under it takes a press. Yes is the
    # button whose action is ResetGame, drawn as a warning; no (and the back key) closes the question and
    # is drawn as the default, the orange of play.
    def answer(name, word, face, binds, action=None, back=False, x=0):
        return button(name, None, action, pos=(x, 130), size=(320, THUMB), face=face, back=back, binds=binds,
                      children=[label(name + "Label", word, (0.5, 0.5), (0, 0), (280, 110), font_size=18)])
    return panel("ResetQuestion", None, picture="panel-wide", size=(960, 520), oid="resetquestion", active=False,
                 children=[
        label("ResetQuestionTitle", "Reset all progress?", (0.5, 0.5), (0, -140), (860, 100), color=DARK,
              font_size=22),
        label("ResetQuestionHint", "Coins, high score and all items are lost", (0.5, 0.5), (0, -45), (880, 60),
              color=DARK, font_size=BODY),
        answer("ResetYes", "Yes", "button-wide-warn", [menu_op("UnloadResetQuestion")], action="ResetGame", x=-200),
        answer("ResetNo", "No", "button-wide", [CLICK, menu_op("UnloadResetQuestion")], back=True, x=200),
    ])


def menu_op(operation):
    return {"object": "@manager", "type": "MenuManager", "operation": operation}


CLICK = {"object": "@manager", "type": "AudioManager", "operation": "ClickSound"}  # the click of a bound button


def high_score_plate(name, pos, anchor=(0.5, 0.5)):
    """The high score as the start screen shows it: the star plate with "HIGHSCORE: N"."""
    return obj(name + "Plate", rect(anchor=anchor, pos=pos, size=(720, 120)), image("plate-high"),
               children=[label(name, "HIGHSCORE: 0", (0.5, 0.5), (40, 0), (600, 100), comp("TextHighScore"),
                               font_size=18)])


def end_panel(name, tag, title, ribbon_effect):
    # In the 1100 x 800 panel (y from -400 to 400): the ribbon with the title over the top rim, the run's
    # score and coins, the high score under them as the start screen shows it (a player looks for the best
    # beside the run's score every time), and home and play again at the foot.
    replay_id = name.lower() + "-replay"
    return panel(name, tag, picture="panel", size=(1100, 800), children=[
        obj(name + "Ribbon", rect(pos=(0, -330), size=(900, 170)), image("ribbon"),
            comp("ChangeColor") if ribbon_effect else None,
            children=[label(name + "Title", title, (0.5, 0.5), (0, -10), (800, 110), font_size=24)]),
        label(name + "ScoreCaption", "Score", (0.5, 0.5), (-220, -195), (400, 80), color=DARK, font_size=16),
        label(name + "Score", "0", (0.5, 0.5), (-220, -95), (400, 130), comp("TextRiseNumber", coin=False),
              color=DARK, font_size=40),
        label(name + "CoinCaption", "Coins", (0.5, 0.5), (220, -195), (400, 80), color=DARK, font_size=16),
        label(name + "Coins", "0", (0.5, 0.5), (220, -95), (400, 130), comp("TextRiseNumber", coin=True),
              color=DARK, font_size=40),
        high_score_plate(name + "HighScore", (0, 55)),
        button(name + "Home", "icon-home", "LoadStartMenu", pos=(-200, 250), size=(180, 180), face="button-round-blue",
               back=True),
        # Play again: the menus reset the conveyor and start the next run; the click sound comes with it.
        button(name + "Replay", "icon-replay", None, pos=(200, 250), size=(220, 220), oid=replay_id,
               binds=[{"object": "@manager", "type": "AudioManager", "operation": "ClickSound"},
                      {"object": "@manager", "type": "MenuManager", "operation": "Replay"}]),
    ])


def canvases():
    hud = obj("Canvas", comp("Canvas", referenceResolution=list(REF), matchWidthOrHeight=1.0, sortOrder=100),
              children=[start_menu(), play_menu(), countdown(), pause_menu(),
                        end_panel("GameOverMenu", "GameOverMenu", "Game over", False),
                        end_panel("HighScoreMenu", "HighScoreMenu", "New highscore!", True),
                        shop.shop_menu(), settings_menu(),
                        button("GrantButton", "icon-coin", None, anchor=(1, 0.5), pos=(-100, 0), size=(140, 140),
                               extra=[comp("GIVEMEMONEY")]) | {"devOnly": True}],
              notes="Scaled with the view's height from 1920 x 1080. The settings panel comes last so it "
                    "shows over the pause panel; the grant button exists only in developer runs.")
    return [hud, turn_phone()]


def turn_phone():
    # Over everything (the highest sort order): an opaque shade that takes every press, the picture and its
    # line. Hidden until the output is taller than wide.
    picture = obj("TurnPhone", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), active=False, children=[
        # Opaque, in the page's deep-sea colour: upright, the card fills the screen (the game paints the bars
        # above and below the view in the same colour).
        obj("TurnPhoneShade", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), image(None, color="#14508f")),
        obj("TurnPhonePicture", rect(pos=(0, -90), size=(560, 400)), image("turn-phone", aspect=True, raycast=False)),
        label("TurnPhoneLabel", "Turn your phone to play", (0.5, 0.5), (0, 220), (1000, 110), font_size=24),
    ])
    return obj("TurnCanvas", comp("Canvas", referenceResolution=list(REF), matchWidthOrHeight=1.0, sortOrder=1000),
               comp("TurnPhoneHint"), children=[picture],
               notes="Shown while the output (window, canvas or headless size) is taller than wide; a run "
                     "pauses behind it on the pause screen.")


def loading_screen():
    return [
        obj("Camera", comp("Camera", orthographicSize=5.0, background="#1f8fc4"), pos=(0, 0, -10)),
        obj("Canvas", comp("Canvas", referenceResolution=list(REF), matchWidthOrHeight=1.0, sortOrder=100), children=[
            obj("Background", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), image("loading-bg")),
            obj("Logo", rect(pos=(0, -120), size=(900, 300)), image("logo", aspect=True)),
            obj("BarFrame", rect(pos=(0, 260), size=(800, 70)), image("loading-frame"), children=[
                obj("BarFill", rect(anchor=(0, 0), anchor_max=(1, 1), size=(-24, -24)),
                    image("loading-fill", fill="Horizontal", amount=0.0), oid="loadingbar")]),
        ]),
        obj("Loader", comp("LoadScene", loadingBar="@loadingbar")),
    ]
