"""The codes of the internal characters in the built-in code pages; docs/code-pages.md tells their sources."""

import unicodedata

from charmaps import read_charmap

ASCII = {chr(code): code for code in range(1, 0x7F)}
GREEK = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψωςΆΈΉΊΪΌΎΫΏάέήίϊΐόύϋΰώ"
LOOK_ALIKES = dict(zip("‘’‚“”„–—‹›ΑΒΕΖΗΙΚΜΝΟΡΤΥΧ", "`',\"\"\"--<>ABEZHIKMNOPTYX"))

# The ASCII stand-ins of the characters whose internal code has no ASCII base letter, or a misleading one.
# Rows added to the table after its pages were numbered: they take the numbers after every other row's, so that the
# characters of stored text keep theirs.
LATER_ROWS = "ȘșȚț"

SEVEN_BIT = dict(zip("€£¢¥ƒ₹§¿¡°º«»ﬄﬃ•♦◊❖■▪❑∎", "ELcYfRS?!oo<>ff********"))
SEVEN_BIT |= zip("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", "ABGDEZHQIKLMNXOPRSTUFCYW")
SEVEN_BIT |= zip("АБВГҐДЂЕЄЖЗИІЫКЛЉМНЊОПРСТЋУЮЯФХЦЏЧШЩЅЪЈЬЭ", "ABVGGDDEEZZIIYKLLMNNOPRSTCUUAFHCDCSSZ\"J'E")


def standard(name, without=""):
    return {chr(code): data[0] for code, data, _ in read_charmap(name) if chr(code) not in without}


def numbered(characters, first):
    return {character: first + i for i, character in enumerate(characters) if character != " "}


def with_look_alikes(page):
    return {character: ord(stand_in) for character, stand_in in LOOK_ALIKES.items()} | page


def seven_bit(row):
    if row.character in ASCII:
        return ord(row.character)
    if row.character in SEVEN_BIT or 0x20 <= row.base < 0x7F:
        return ord(SEVEN_BIT.get(row.character, chr(row.base)))
    plain = unicodedata.normalize("NFD", row.character)[0]
    if plain in ASCII:
        return ord(plain)
    return ord(SEVEN_BIT.get(plain) or SEVEN_BIT[plain.upper()].lower())


def byte_pages(rows):
    mac_central = standard("MAC-CENTRALEUROPE")
    return [
        with_look_alikes(standard("IBM437")),
        with_look_alikes(standard("HP-ROMAN8")),
        standard("CP1252"),
        ASCII | numbered(GREEK, 0x90),
        standard("CP737"),
        *(standard(name) for name in ("CP1253", "CP1250", "CP1254", "CP1257", "CP1251")),
        standard("CP1250", without="€") | {"‘": 0xA1},
        ASCII | numbered("‘’“”–—«»", 0x81) | numbered(GREEK, 0x99),
        standard("CP1251", without="€"),
        {row.character: seven_bit(row) for row in rows[1:]},
        standard("MACINTOSH"),
        mac_central,
        mac_central,
        mac_central,
    ]


def with_small_letters(capitals):
    return "".join(capital + capital.lower()[0] for capital in capitals)


def wordperfect():
    """The character set in the high byte, the number in the low one. A blank keeps a number free."""
    latin = "ÁÂÄÀÅÆÇÉÊËÈÍÎÏÌÑÓÔÖÒÚÛÜÙŸÃĐØÕÝÐÞĂĀĄĆČĈĊĎĚĖĒĘ Ğ ĢĜĠĤĦ ĪĮĨĲĴĶĹĽĻ ŁŃ ŇŅŐŌŒŔŘŖŚŠŞŜŤŢŦŬŰŪŲŮŨŴŶŹŽŻŊ"
    return (
        ASCII
        | numbered("ßı " + with_small_letters(latin), 0x0117)
        | {"İ": 0x0182, "€": 0x0448}
        | numbered("■• ¶§¡¿«»£¥ ƒªº½¼¢² ®©¤¾³‘’  ”“–—‹›  †‡™", 0x0402)
        | numbered(with_small_letters("ΑΒ ΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣ") + " ς" + with_small_letters("ΤΥΦΧΨΩΆΈΉΊΪΌΎΫΏ"), 0x0800)
        | numbered(with_small_letters("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯҐЂЃЄЅІЇЈЉЊЋЌЎЏ"), 0x0A00)
    )


def fill(page, characters, first):
    """Gives the characters that the page lacks the free codes from `first` on."""
    taken = set(page.values())
    free = (code for code in range(first, 0x8000) if code not in taken)
    for character in characters:
        if character not in page:
            page[character] = next(free)


def word_pages(rows):
    characters = [row.character for row in rows[1:]]
    vietnamese = [c for c in characters if "\u1ea0" <= c <= "\u1ef9"]
    cyrillic = [c for c in characters if "\u0400" <= c <= "\u04ff"]
    others = [c for c in characters if c not in vietnamese and c not in LATER_ROWS] + [*LATER_ROWS]
    typographic = "‘’‚“”„–—‹›…"

    hyper = {c: code for c, code in standard("IBM437").items() if code < 0xA9} | {"€": 226}
    hyper |= {c: -number for c, number in numbered(typographic, 1).items()} | numbered(GREEK, 384)
    fill(hyper, others, 0xA9)

    mirdo_vossel = ASCII | {"Ä": 0x110, "€": 0x1CB} | numbered(GREEK, 0xA5) | numbered(cyrillic, 0x1CC)
    fill(mirdo_vossel, [c for c in others if c not in typographic], 0x80)
    mirdo_vossel |= {c: ord(c) for c in vietnamese}
    return [wordperfect(), hyper, mirdo_vossel]
