"""The game's texts in its six languages, for tools/gen_content.py.

TERMS are the string tables' entries (content/localization/CODE.json): texts bound to the
localization package by term. LEVEL1_MISSIONS are level 1's ten mission texts, and
TALK the texts that carry their six strings in the scene data (TalkTextLocal); both are
picked by the language pick rule instead."""

# Table order of content/localization/languages.json, with the system language each
# table is carried under (Urdu has no value of its own: it lives under Unknown).
LANGUAGES = [("tr", "Turkish"), ("en", "English"), ("ar", "Arabic"),
             ("ru", "Russian"), ("es", "Spanish"), ("ur", "Unknown")]
DEFAULT = "en"

# term -> {code: text}
TERMS = {
    "LanguageName": {"tr": "Türkçe", "en": "English", "ar": "العربية", "ru": "Русский",
                     "es": "Español", "ur": "اردو"},
    "Menu/Tournament": {"tr": "Turnuva", "en": "Tournament", "ar": "البطولة", "ru": "Турнир",
                        "es": "Torneo", "ur": "ٹورنامنٹ"},
    "Menu/Advert": {"tr": "Reklam izle: +25 altın", "en": "Watch an advert: +25 gold",
                    "ar": "شاهد إعلانًا: +25 ذهبًا", "ru": "Смотреть рекламу: +25 золота",
                    "es": "Ver un anuncio: +25 de oro", "ur": "اشتہار دیکھیں: +25 سونا"},
    "Advert/Showing": {"tr": "Reklam gösteriliyor. Altın için 3 saniye izle, sonra kapat.",
                       "en": "An advert is showing. Watch it for 3 seconds for the gold, then close it.",
                       "ar": "يُعرض إعلان. شاهده 3 ثوانٍ لتحصل على الذهب، ثم أغلقه.",
                       "ru": "Идёт реклама. Смотрите 3 секунды ради золота, затем закройте.",
                       "es": "Se muestra un anuncio. Míralo 3 segundos para el oro y ciérralo.",
                       "ur": "اشتہار چل رہا ہے۔ سونے کے لیے 3 سیکنڈ دیکھیں، پھر بند کریں۔"},
    "Advert/NotAvailable": {"tr": "Şu an reklam yok", "en": "No advert available now",
                            "ar": "لا يوجد إعلان الآن", "ru": "Сейчас рекламы нет",
                            "es": "No hay anuncios ahora", "ur": "ابھی کوئی اشتہار نہیں"},
    "Advert/Skipped": {"tr": "Reklam atlandı: altın yok", "en": "Advert skipped: no gold",
                       "ar": "تم تخطي الإعلان: لا ذهب", "ru": "Реклама пропущена: без золота",
                       "es": "Anuncio omitido: sin oro", "ur": "اشتہار چھوڑ دیا: کوئی سونا نہیں"},
    "Menu/Settings": {"tr": "Ayarlar", "en": "Settings", "ar": "الإعدادات", "ru": "Настройки",
                      "es": "Ajustes", "ur": "ترتیبات"},
    "Settings/Language": {"tr": "Dil", "en": "Language", "ar": "اللغة", "ru": "Язык",
                          "es": "Idioma", "ur": "زبان"},
    "Settings/DynamicJoystick": {"tr": "Dinamik joystick", "en": "Dynamic joystick",
                                 "ar": "عصا تحكم متحركة", "ru": "Плавающий джойстик",
                                 "es": "Joystick dinámico", "ur": "متحرک جوائے اسٹک"},
    "Settings/SwitchJoystick": {"tr": "Joystick modunu değiştir", "en": "Switch joystick mode",
                                "ar": "تبديل وضع عصا التحكم", "ru": "Сменить режим джойстика",
                                "es": "Cambiar el modo del joystick", "ur": "جوائے اسٹک کا موڈ بدلیں"},
    "Common/Close": {"tr": "Kapat", "en": "Close", "ar": "إغلاق", "ru": "Закрыть",
                     "es": "Cerrar", "ur": "بند کریں"},
    "Common/Menu": {"tr": "Menü", "en": "Menu", "ar": "القائمة", "ru": "Меню",
                    "es": "Menú", "ur": "مینو"},
    "Common/Restart": {"tr": "Yeniden başla", "en": "Restart", "ar": "إعادة البدء", "ru": "Заново",
                       "es": "Reiniciar", "ur": "دوبارہ شروع کریں"},
    "HUD/Drink": {"tr": "İç", "en": "Drink", "ar": "اشرب", "ru": "Выпить",
                  "es": "Beber", "ur": "پیو"},
    "HUD/Captured": {"tr": "Ele geçirildi!", "en": "Captured!", "ar": "تم الاستيلاء!",
                     "ru": "Захвачено!", "es": "¡Capturado!", "ur": "قبضہ ہو گیا!"},
    "HUD/LevelComplete": {"tr": "Bölüm tamamlandı", "en": "Level complete", "ar": "اكتملت المرحلة",
                          "ru": "Уровень пройден", "es": "Nivel completado", "ur": "مرحلہ مکمل"},
    "HUD/NextLevel": {"tr": "Sonraki bölüm", "en": "Next level", "ar": "المرحلة التالية",
                      "ru": "Следующий уровень", "es": "Siguiente nivel", "ur": "اگلا مرحلہ"},
    "HUD/GameOver": {"tr": "Oyun bitti", "en": "Game over", "ar": "انتهت اللعبة",
                     "ru": "Игра окончена", "es": "Fin del juego", "ur": "کھیل ختم"},
    "HUD/Missions": {"tr": "Görevler", "en": "Missions", "ar": "المهام", "ru": "Задания",
                     "es": "Misiones", "ur": "مشن"},
    "HUD/Map": {"tr": "Harita", "en": "Map", "ar": "الخريطة", "ru": "Карта",
                "es": "Mapa", "ur": "نقشہ"},
    "HUD/Inventory": {"tr": "Envanter", "en": "Inventory", "ar": "الحقيبة", "ru": "Инвентарь",
                      "es": "Inventario", "ur": "سامان"},
    "HUD/NewWave": {"tr": "Yeni bir dalga!", "en": "A new wave!", "ar": "موجة جديدة!",
                    "ru": "Новая волна!", "es": "¡Una nueva oleada!", "ur": "ایک نئی لہر!"},
    "HUD/Kills": {"tr": "Öldürme", "en": "Kills", "ar": "القتلى", "ru": "Убито", "es": "Bajas", "ur": "ہلاکتیں"},
    "HUD/Time": {"tr": "Süre", "en": "Time", "ar": "الوقت", "ru": "Время", "es": "Tiempo", "ur": "وقت"},
    "HUD/Wave": {"tr": "Dalga", "en": "Wave", "ar": "الموجة", "ru": "Волна", "es": "Oleada", "ur": "لہر"},
    "HUD/Paused": {"tr": "Duraklatıldı", "en": "Paused", "ar": "متوقف مؤقتًا", "ru": "Пауза", "es": "En pausa",
                   "ur": "رکا ہوا"},
    "HUD/TournamentOver": {"tr": "Turnuva bitti", "en": "Tournament over", "ar": "انتهت البطولة",
                           "ru": "Турнир окончен", "es": "Torneo terminado", "ur": "ٹورنامنٹ ختم"},
}

# The language buttons show each language in its own tongue, whatever the current one.
for _flag, _code in [("Turkce", "tr"), ("English", "en"), ("Arapca", "ar"), ("Rusca", "ru"),
                     ("Spanish", "es"), ("Urduca", "ur")]:
    TERMS["Language/" + _flag] = {c: TERMS["LanguageName"][_code] for c, _ in LANGUAGES}

# The per-language settings' suffixes, in declared order: Tr (none), Eng, Rus, Esp, Arb, Urdu.
PICK_ORDER = ["tr", "en", "ru", "es", "ar", "ur"]

TALK = {
    "MenuHint": {"tr": "Başlamak için bir bölüm seç.", "en": "Choose a level to begin.",
                 "ru": "Выберите уровень, чтобы начать.", "es": "Elige un nivel para empezar.",
                 "ar": "اختر مرحلة لتبدأ.", "ur": "شروع کرنے کے لیے ایک مرحلہ چنیں۔"},
    "Level1Objective": {
        "tr": "Köyün kuzeyindeki tepeyi geri al ve savunucularını yen.",
        "en": "Take back the hill north of the village and defeat its defenders.",
        "ru": "Отбейте холм к северу от деревни и одолейте его защитников.",
        "es": "Recupera la colina al norte de la aldea y derrota a sus defensores.",
        "ar": "استعد التل شمال القرية وانتصر على المدافعين عنه.",
        "ur": "گاؤں کے شمال والی پہاڑی واپس لو اور اس کے محافظوں کو شکست دو۔"},
    "Level1Map": {
        "tr": "Köy güneyde, sancaklı tepe kuzeyde.",
        "en": "The village lies to the south, the hill with the banner to the north.",
        "ru": "Деревня на юге, холм со знаменем на севере.",
        "es": "La aldea queda al sur y la colina del estandarte, al norte.",
        "ar": "تقع القرية في الجنوب، والتل ذو العلم في الشمال.",
        "ur": "گاؤں جنوب میں ہے اور جھنڈے والی پہاڑی شمال میں۔"},
    "Level1Inventory": {
        "tr": "Kılıcın, kalkanın ve bir şifa iksirin var.",
        "en": "You carry your sword, your shield and a healing draught.",
        "ru": "У вас меч, щит и целебное зелье.",
        "es": "Llevas tu espada, tu escudo y una poción curativa.",
        "ar": "معك سيفك ودرعك وجرعة علاج.",
        "ur": "تمہارے پاس تلوار، ڈھال اور شفا کا ایک مشروب ہے۔"},
}

# Level 1's missions in the order its events show them: the start, the cutscene's end,
# the first step, the road, the zone, two hints while holding it, the capture, the last
# survivor, the victory.
LEVEL1_MISSIONS = [
    {"tr": "Düşman askerleri köyün kuzeyindeki tepeyi aldı. Onu geri almaya hazırlan.",
     "en": "Enemy soldiers have taken the hill north of the village. Get ready to win it back.",
     "ru": "Вражеские солдаты захватили холм к северу от деревни. Готовьтесь отбить его.",
     "es": "Los soldados enemigos han tomado la colina al norte de la aldea. Prepárate para recuperarla.",
     "ar": "استولى جنود العدو على التل شمال القرية. استعد لاستعادته.",
     "ur": "دشمن کے سپاہیوں نے گاؤں کے شمال والی پہاڑی پر قبضہ کر لیا ہے۔ اسے واپس لینے کے لیے تیار ہو جاؤ۔"},
    {"tr": "Yürümek için ekranın solundaki joystick'i oynat.",
     "en": "Move the joystick on the left of the screen to walk.",
     "ru": "Двигайте джойстик в левой части экрана, чтобы идти.",
     "es": "Mueve el joystick de la izquierda de la pantalla para caminar.",
     "ar": "حرّك عصا التحكم في يسار الشاشة لتمشي.",
     "ur": "چلنے کے لیے اسکرین کے بائیں طرف والی جوائے اسٹک کو ہلاؤ۔"},
    {"tr": "Aferin. Yolu kuzeye, sancaklı tepeye doğru takip et.",
     "en": "Well done. Follow the road north to the hill with the banner.",
     "ru": "Отлично. Идите по дороге на север, к холму со знаменем.",
     "es": "Bien hecho. Sigue el camino hacia el norte, hasta la colina del estandarte.",
     "ar": "أحسنت. اتبع الطريق شمالًا نحو التل الذي يرفرف عليه العلم.",
     "ur": "شاباش۔ سڑک کے ساتھ شمال کی طرف جھنڈے والی پہاڑی تک جاؤ۔"},
    {"tr": "Tepedeki çember ele geçirme alanı. İçine gir.",
     "en": "The circle on the hilltop is the capture zone. Step inside it.",
     "ru": "Круг на вершине холма — зона захвата. Войдите в него.",
     "es": "El círculo de la cima es la zona de captura. Entra en él.",
     "ar": "الدائرة على قمة التل هي منطقة الاستيلاء. ادخلها.",
     "ur": "پہاڑی کی چوٹی پر بنا دائرہ قبضے کا علاقہ ہے۔ اس کے اندر جاؤ۔"},
    {"tr": "Çubuk dolana kadar alanda kal. Askerler seni çıkarmaya gelecek.",
     "en": "Stay in the zone until the bar is full. Soldiers will come to drive you out.",
     "ru": "Оставайтесь в зоне, пока полоса не заполнится. Солдаты попытаются вас выбить.",
     "es": "Quédate en la zona hasta que la barra se llene. Vendrán soldados a echarte.",
     "ar": "ابقَ في المنطقة حتى يمتلئ الشريط. سيأتي الجنود لطردك.",
     "ur": "پٹی بھرنے تک علاقے میں رہو۔ سپاہی تمہیں نکالنے آئیں گے۔"},
    {"tr": "Vurmak için kılıç düğmesine bas. En yakın askere doğru dönersin.",
     "en": "Press the sword button to strike. You turn to face the nearest soldier.",
     "ru": "Нажмите кнопку меча, чтобы ударить. Вы повернётесь к ближайшему солдату.",
     "es": "Pulsa el botón de la espada para atacar. Te girarás hacia el soldado más cercano.",
     "ar": "اضغط زر السيف لتضرب. ستلتفت نحو أقرب جندي.",
     "ur": "وار کرنے کے لیے تلوار والا بٹن دباؤ۔ تم سب سے قریبی سپاہی کی طرف مڑ جاؤ گے۔"},
    {"tr": "Canın azaldığında şifa iksiri içmek için iç düğmesine bas.",
     "en": "When your health runs low, press the drink button to drink a healing draught.",
     "ru": "Когда здоровья мало, нажмите кнопку «Выпить», чтобы выпить целебное зелье.",
     "es": "Cuando te quede poca salud, pulsa el botón de beber para tomar una poción curativa.",
     "ar": "عندما تنخفض صحتك، اضغط زر الشرب لتشرب جرعة علاج.",
     "ur": "جب صحت کم ہو جائے تو شفا کا مشروب پینے کے لیے پیو والا بٹن دباؤ۔"},
    {"tr": "Tepe artık bizim! Şimdi ayakta kalan bütün askerleri yen.",
     "en": "The hill is ours! Now defeat every soldier still standing.",
     "ru": "Холм наш! Теперь одолейте всех оставшихся солдат.",
     "es": "¡La colina es nuestra! Ahora derrota a todos los soldados que sigan en pie.",
     "ar": "التل لنا! الآن اهزم كل جندي ما زال واقفًا.",
     "ur": "پہاڑی ہماری ہے! اب ہر اس سپاہی کو شکست دو جو ابھی کھڑا ہے۔"},
    {"tr": "Sadece bir asker kaldı. İşini bitir!",
     "en": "Only one soldier is left. Finish him!",
     "ru": "Остался всего один солдат. Добейте его!",
     "es": "Solo queda un soldado. ¡Acaba con él!",
     "ar": "لم يبقَ إلا جندي واحد. أجهز عليه!",
     "ur": "صرف ایک سپاہی باقی ہے۔ اس کا کام تمام کرو!"},
    {"tr": "Zafer! Köyün yolu yeniden güvende.",
     "en": "Victory! The road to the village is safe again.",
     "ru": "Победа! Дорога к деревне снова безопасна.",
     "es": "¡Victoria! El camino a la aldea vuelve a ser seguro.",
     "ar": "النصر! أصبح الطريق إلى القرية آمنًا من جديد.",
     "ur": "فتح! گاؤں کا راستہ پھر سے محفوظ ہے۔"},
]

# Each item's one shown name per language, for the shop's card and information panel, the
# timeline and the campaign's table ("Item/Kilic2"): the kind's word and the item's number,
# or a name of its own.
ITEM_KIND_WORDS = {
    "Kilic": {"tr": "Kılıç", "en": "Sword", "ar": "سيف", "ru": "Меч", "es": "Espada", "ur": "تلوار"},
    "Kalkan": {"tr": "Kalkan", "en": "Shield", "ar": "ترس", "ru": "Щит", "es": "Escudo", "ur": "ڈھال"},
    "Yay": {"tr": "Yay", "en": "Bow", "ar": "قوس", "ru": "Лук", "es": "Arco", "ur": "کمان"},
    "Armor": {"tr": "Zırh", "en": "Armour", "ar": "درع", "ru": "Доспех", "es": "Armadura", "ur": "زرہ"},
}
ITEM_OWN_NAMES = {
    "Bozkurt": {"tr": "Bozkurt", "en": "Grey Wolf", "ar": "الذئب الرمادي", "ru": "Серый волк", "es": "Lobo gris",
                "ur": "سرمئی بھیڑیا"},
    "Sifa": {"tr": "Şifa iksiri", "en": "Healing draught", "ar": "جرعة شفاء", "ru": "Лечебное зелье",
             "es": "Poción curativa", "ur": "شفا کا مشروب"},
    "Ok": {"tr": "50 ok", "en": "50 arrows", "ar": "50 سهمًا", "ru": "50 стрел", "es": "50 flechas", "ur": "50 تیر"},
}
PRICE = {"tr": "{item}: {price} altın", "en": "{item}: {price} gold", "ar": "{item}: {price} من الذهب",
         "ru": "{item}: {price} золота", "es": "{item}: {price} de oro", "ur": "{item}: {price} سونا"}


def item_name(key):
    """The six shown names of a shop item by its key ("Kilic2")."""
    if key in ITEM_OWN_NAMES:
        return dict(ITEM_OWN_NAMES[key])
    kind = key.rstrip("0123456789")
    return {code: f"{word} {key[len(kind):]}" for code, word in ITEM_KIND_WORDS[kind].items()}


def shop_caption(key, price):
    """The six captions of a shop item's card: its shown name, and its price when it is sold."""
    return {code: PRICE[code].format(item=name, price=price) if price else name
            for code, name in item_name(key).items()}


TERMS.update({
    "Shop/Equip": {"tr": "Kuşan", "en": "Equip", "ar": "تجهيز", "ru": "Надеть", "es": "Equipar", "ur": "پہنیں"},
    "Shop/Buy": {"tr": "Satın al", "en": "Buy", "ar": "شراء", "ru": "Купить", "es": "Comprar", "ur": "خریدیں"},
    "HUD/Aim": {"tr": "Nişan al", "en": "Aim", "ar": "صوّب", "ru": "Прицелиться", "es": "Apuntar", "ur": "نشانہ لیں"},
    "HUD/Mount": {"tr": "Ata bin", "en": "Mount", "ar": "اركب", "ru": "Сесть на коня", "es": "Montar",
                  "ur": "گھوڑے پر بیٹھیں"},
    "HUD/Dismount": {"tr": "Attan in", "en": "Dismount", "ar": "انزل", "ru": "Спешиться", "es": "Desmontar",
                     "ur": "گھوڑے سے اتریں"},
})

# The hero stage of the menu.
TERMS.update({
    "Stage/Select": {"tr": "Seç", "en": "Select", "ar": "اختر", "ru": "Выбрать", "es": "Elegir", "ur": "چنیں"},
    "Stage/Play": {"tr": "Oyna", "en": "Play", "ar": "العب", "ru": "Играть", "es": "Jugar", "ur": "کھیلیں"},
    "Stage/Velkor": {"tr": "Cesur Velkor", "en": "Velkor the Bold", "ar": "فيلكور الجسور", "ru": "Велкор Смелый",
                     "es": "Velkor el Audaz", "ur": "بہادر ویلکور"},
    "Stage/Harvek": {"tr": "Çevik Harvek", "en": "Harvek the Swift", "ar": "هارفيك السريع", "ru": "Харвек Быстрый",
                     "es": "Harvek el Veloz", "ur": "پھرتیلا ہارویک"},
    "Stage/Korsel": {"tr": "Bilge Korsel", "en": "Korsel the Wise", "ar": "كورسل الحكيم", "ru": "Корсел Мудрый",
                     "es": "Korsel el Sabio", "ur": "دانا کورسل"},
    "Stage/KorselLock": {"tr": "Korsel'i seçmek için 20. bölümü aç", "en": "Open level 20 to choose Korsel",
                         "ar": "افتح المرحلة 20 لتختار كورسل", "ru": "Откройте уровень 20, чтобы выбрать Корсела",
                         "es": "Desbloquea el nivel 20 para elegir a Korsel",
                         "ur": "کورسل کو چننے کے لیے مرحلہ 20 کھولیں"},
})

# ---- the campaign's levels (content/levels.csv) --------------------------------------

# The places the levels are fought over, by the table's "place" column.
PLACES = {
    "hill": {"tr": "Kuzey tepesi", "en": "The north hill", "ar": "التل الشمالي", "ru": "Северный холм",
             "es": "La colina del norte", "ur": "شمالی پہاڑی"},
    "village": {"tr": "Köy yolu", "en": "The village road", "ar": "طريق القرية", "ru": "Деревенская дорога",
                "es": "El camino de la aldea", "ur": "گاؤں کا راستہ"},
    "ford": {"tr": "Sığ geçit", "en": "The ford", "ar": "المخاضة", "ru": "Брод", "es": "El vado", "ur": "پایاب"},
    "mill": {"tr": "Değirmen", "en": "The mill", "ar": "الطاحونة", "ru": "Мельница", "es": "El molino",
             "ur": "پن چکی"},
    "bridge": {"tr": "Taş köprü", "en": "The stone bridge", "ar": "الجسر الحجري", "ru": "Каменный мост",
               "es": "El puente de piedra", "ur": "پتھر کا پل"},
    "watchtower": {"tr": "Gözcü kulesi", "en": "The watchtower", "ar": "برج المراقبة", "ru": "Сторожевая башня",
                   "es": "La atalaya", "ur": "نگرانی کا برج"},
    "pass": {"tr": "Dağ geçidi", "en": "The mountain pass", "ar": "الممر الجبلي", "ru": "Горный перевал",
             "es": "El paso de montaña", "ur": "پہاڑی درہ"},
    "orchard": {"tr": "Meyve bahçesi", "en": "The orchard", "ar": "البستان", "ru": "Фруктовый сад",
                "es": "El huerto", "ur": "پھلوں کا باغ"},
    "quarry": {"tr": "Taş ocağı", "en": "The quarry", "ar": "المحجر", "ru": "Каменоломня", "es": "La cantera",
               "ur": "پتھر کی کان"},
    "fort": {"tr": "Eski kale", "en": "The old fort", "ar": "الحصن القديم", "ru": "Старый форт",
             "es": "El viejo fuerte", "ur": "پرانا قلعہ"},
    "harbour": {"tr": "Liman", "en": "The harbour", "ar": "الميناء", "ru": "Гавань", "es": "El puerto",
                "ur": "بندرگاہ"},
    "monastery": {"tr": "Manastır", "en": "The monastery", "ar": "الدير", "ru": "Монастырь",
                  "es": "El monasterio", "ur": "خانقاہ"},
    "steppe": {"tr": "Bozkır", "en": "The steppe", "ar": "السهوب", "ru": "Степь", "es": "La estepa",
               "ur": "کھلا میدان"},
    "forest": {"tr": "Kara orman", "en": "The dark forest", "ar": "الغابة المظلمة", "ru": "Тёмный лес",
               "es": "El bosque oscuro", "ur": "گھنا جنگل"},
    "citadel": {"tr": "İç kale", "en": "The citadel", "ar": "القلعة الداخلية", "ru": "Цитадель",
                "es": "La ciudadela", "ur": "اندرونی قلعہ"},
}


def _placed(texts, place):
    """Texts that open with the place's name and a colon, so no language has to bend it."""
    return {c: PLACES[place][c] + ": " + t for c, t in texts.items()}


_HOLDS = {"tr": "Düşman burayı tuttu. Geri al.", "en": "The enemy holds it. Win it back.",
          "ru": "Его держит враг. Отбейте его.", "es": "El enemigo la ocupa. Recupérala.",
          "ar": "يحتله العدو. استعده.", "ur": "دشمن کا قبضہ ہے۔ اسے واپس لو۔"}
_MARCH = {"tr": "Yola çık. Sancak ele geçirme alanını gösteriyor.",
          "en": "March out. The banner marks the capture zone.",
          "ru": "Выступайте. Знамя отмечает зону захвата.",
          "es": "En marcha. El estandarte señala la zona de captura.",
          "ar": "انطلق. العلم يدل على منطقة الاستيلاء.", "ur": "نکل پڑو۔ جھنڈا قبضے کے علاقے کا نشان ہے۔"}
_ROAD = {"tr": "Yolu sancağa kadar takip et.", "en": "Follow the road to the banner.",
         "ru": "Идите по дороге к знамени.", "es": "Sigue el camino hasta el estandarte.",
         "ar": "اتبع الطريق حتى العلم.", "ur": "سڑک کے ساتھ جھنڈے تک جاؤ۔"}
_ZONE = {"tr": "Sancağın yanındaki çember ele geçirme alanı. İçine gir.",
         "en": "The circle by the banner is the capture zone. Step inside it.",
         "ru": "Круг у знамени — зона захвата. Войдите в него.",
         "es": "El círculo junto al estandarte es la zona de captura. Entra en él.",
         "ar": "الدائرة بجانب العلم هي منطقة الاستيلاء. ادخلها.",
         "ur": "جھنڈے کے پاس بنا دائرہ قبضے کا علاقہ ہے۔ اس کے اندر جاؤ۔"}
_MORE = {"tr": "Yeni askerler geliyor. Yerini koru!", "en": "More soldiers are on their way. Hold your ground!",
         "ru": "Идут новые солдаты. Стойте насмерть!", "es": "Vienen más soldados. ¡Mantén tu posición!",
         "ar": "جنود آخرون في الطريق. اثبت مكانك!", "ur": "مزید سپاہی آ رہے ہیں۔ اپنی جگہ ڈٹے رہو!"}
_NEARLY = {"tr": "Çubuk neredeyse doldu. Alandan çıkma!", "en": "The bar is nearly full. Do not leave the zone!",
           "ru": "Полоса почти заполнена. Не покидайте зону!", "es": "La barra está casi llena. ¡No salgas de la zona!",
           "ar": "الشريط يكاد يمتلئ. لا تغادر المنطقة!", "ur": "پٹی تقریباً بھر گئی ہے۔ علاقہ مت چھوڑو!"}
_OURS = {"tr": "Alan artık bizim! Şimdi ayakta kalan bütün askerleri yen.",
         "en": "The zone is ours! Now defeat every soldier still standing.",
         "ru": "Зона наша! Теперь одолейте всех оставшихся солдат.",
         "es": "¡La zona es nuestra! Ahora derrota a todos los soldados que sigan en pie.",
         "ar": "المنطقة لنا! الآن اهزم كل جندي ما زال واقفًا.",
         "ur": "علاقہ ہمارا ہے! اب ہر اس سپاہی کو شکست دو جو ابھی کھڑا ہے۔"}
_WON = {"tr": "Zafer! Bu topraklar yeniden bizim.", "en": "Victory! This ground is ours again.",
        "ru": "Победа! Эта земля снова наша.", "es": "¡Victoria! Esta tierra vuelve a ser nuestra.",
        "ar": "النصر! هذه الأرض لنا من جديد.", "ur": "فتح! یہ زمین پھر سے ہماری ہے۔"}
_OBJECTIVE = {"tr": "Ele geçirme alanını al ve savunucularını yen.",
              "en": "Take the capture zone and defeat its defenders.",
              "ru": "Захватите зону и одолейте её защитников.",
              "es": "Toma la zona de captura y derrota a sus defensores.",
              "ar": "استولِ على المنطقة وانتصر على المدافعين عنها.",
              "ur": "قبضے کا علاقہ لو اور اس کے محافظوں کو شکست دو۔"}
_MAP = {"tr": "Güneyden başlıyorsun, sancak kuzeyde.", "en": "You start in the south; the banner stands to the north.",
        "ru": "Вы начинаете на юге, знамя стоит на севере.", "es": "Empiezas en el sur; el estandarte está al norte.",
        "ar": "تبدأ في الجنوب، والعلم قائم في الشمال.", "ur": "تم جنوب سے شروع کرتے ہو، جھنڈا شمال میں ہے۔"}
_INVENTORY = {"tr": "Kılıcın, kalkanın ve yayın yanında.", "en": "You carry your sword, your shield and your bow.",
              "ru": "При вас меч, щит и лук.", "es": "Llevas tu espada, tu escudo y tu arco.",
              "ar": "معك سيفك ودرعك وقوسك.", "ur": "تمہارے پاس تلوار، ڈھال اور کمان ہے۔"}


def capture_missions(place):
    """The ten missions of a capture level, in the order its events show them (as level
    1's): the start, the briefing's end, the first step, the road, the zone, two hints,
    the capture, the last survivor, the victory."""
    return [_placed(_HOLDS, place), _MARCH, _ROAD, _ZONE, LEVEL1_MISSIONS[4], _MORE, _NEARLY, _OURS,
            LEVEL1_MISSIONS[8], _WON]


def capture_talk(place):
    """The mission menu's objective, map and inventory texts of a capture level."""
    return {"Objective": _placed(_OBJECTIVE, place), "Map": _placed(_MAP, place), "Inventory": _INVENTORY}


# The village road's notices, bound to the string tables.
TERMS.update({
    "Road/MoveHint": {"tr": "Rehberini izlemek için çubuğu oynat", "en": "Move the stick to follow your guide",
                      "ar": "حرّك العصا لتتبع دليلك", "ru": "Двигайте стик, чтобы идти за проводником",
                      "es": "Mueve la palanca para seguir a tu guía", "ur": "اپنے رہنما کے پیچھے چلنے کے لیے اسٹک ہلاؤ"},
    "Road/Intro": {"tr": "Rehberi kaleye kadar izle", "en": "Follow the guide to the keep",
                   "ar": "اتبع الدليل حتى الحصن", "ru": "Идите за проводником до замка",
                   "es": "Sigue al guía hasta la torre del homenaje", "ur": "رہنما کے پیچھے قلعے تک جاؤ"},
    "Road/TooFar": {"tr": "Onu kaybetme!", "en": "Do not lose him!", "ar": "لا تفقده!", "ru": "Не упустите его!",
                    "es": "¡No lo pierdas!", "ur": "اسے کھو مت دینا!"},
    "Road/TooClose": {"tr": "Bu kadar yaklaşma, seni görmemeli!", "en": "Not so close, he must not see you!",
                      "ar": "لا تقترب هكذا، يجب ألا يراك!", "ru": "Не так близко, он не должен вас заметить!",
                      "es": "¡No tan cerca, no debe verte!", "ur": "اتنا قریب نہیں، اسے تمہیں نہیں دیکھنا چاہیے!"},
    "Road/CartArrived": {"tr": "Araba pazara ulaştı", "en": "The cart reached the market",
                         "ar": "وصلت العربة إلى السوق", "ru": "Повозка добралась до рынка",
                         "es": "El carro llegó al mercado", "ur": "گاڑی بازار پہنچ گئی"},
    "Road/Blocked": {"tr": "Kalabalık yolu kesti: onları temizle!", "en": "A crowd blocks his way: clear it!",
                     "ar": "حشد يسد طريقه: أزِحهم!", "ru": "Толпа преградила ему путь: расчистите его!",
                     "es": "Una multitud le cierra el paso: ¡despéjala!", "ur": "ہجوم نے اس کا راستہ روک دیا: اسے ہٹاؤ!"},
})

_GUIDE = {"tr": "Bir rehber seni kaleye götürecek. Onu izle.", "en": "A guide will lead you to the keep. Follow him.",
          "ru": "Проводник отведёт вас к замку. Идите за ним.", "es": "Un guía te llevará a la torre. Síguelo.",
          "ar": "سيقودك دليل إلى الحصن. اتبعه.", "ur": "ایک رہنما تمہیں قلعے تک لے جائے گا۔ اس کے پیچھے چلو۔"}
_SIGHT = {"tr": "Onu gözden kaybetme, ama seni görmesine de izin verme.",
          "en": "Keep him in sight, but do not let him see you.",
          "ru": "Не упускайте его из виду, но не дайте ему вас заметить.",
          "es": "No lo pierdas de vista, pero que no te vea.",
          "ar": "أبقه في مرمى بصرك، لكن لا تدعه يراك.", "ur": "اسے نظر میں رکھو، مگر اسے تمہیں دیکھنے نہ دو۔"}
_ON = {"tr": "Yoluna devam ediyor. Arkasında kal.", "en": "He is moving on. Stay behind him.",
       "ru": "Он идёт дальше. Держитесь позади.", "es": "Sigue su camino. Quédate detrás de él.",
       "ar": "إنه يواصل السير. ابقَ خلفه.", "ur": "وہ آگے بڑھ رہا ہے۔ اس کے پیچھے رہو۔"}
_UNSEEN = {"tr": "Aferin. Kaleye görünmeden vardın.", "en": "Well done. You reached the keep unseen.",
           "ru": "Отлично. Вы добрались до замка незамеченным.", "es": "Bien hecho. Llegaste a la torre sin ser visto.",
           "ar": "أحسنت. وصلت إلى الحصن دون أن يراك أحد.", "ur": "شاباش۔ تم بغیر دیکھے قلعے تک پہنچ گئے۔"}
_ROAD_OBJECTIVE = {"tr": "Rehberi görünmeden kaleye kadar izle.", "en": "Follow the guide to the keep without being seen.",
                   "ru": "Незаметно проследуйте за проводником до замка.",
                   "es": "Sigue al guía hasta la torre sin que te vea.",
                   "ar": "اتبع الدليل إلى الحصن دون أن يراك.", "ur": "بغیر دیکھے رہنما کے پیچھے قلعے تک جاؤ۔"}
_ROAD_MAP = {"tr": "Kale yolun sonunda, kuzeyde.", "en": "The keep stands at the end of the road, to the north.",
             "ru": "Замок стоит в конце дороги, на севере.", "es": "La torre está al final del camino, al norte.",
             "ar": "يقع الحصن في نهاية الطريق، في الشمال.", "ur": "قلعہ سڑک کے آخر میں، شمال کی طرف ہے۔"}


def road_missions(place, waypoints):
    """The ten missions of a road level: the start, the first step, one as the guide
    reaches each waypoint between the first and the last, and the arrival; the slots
    left over repeat it."""
    texts = [_placed(_GUIDE, place), _SIGHT] + [_ON] * (waypoints - 2) + [_UNSEEN]
    return (texts + [_UNSEEN] * 10)[:10]


def road_talk(place):
    return {"Objective": _placed(_ROAD_OBJECTIVE, place), "Map": _placed(_ROAD_MAP, place), "Inventory": _INVENTORY}
