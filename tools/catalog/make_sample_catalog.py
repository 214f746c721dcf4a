#!/usr/bin/env python3
"""Build the sample catalogue that ships inside App.

Writes the album categories, the album lists held as assets, the episode
lists of every content line, and the album and episode lists of the three
Bible editions into app/assets/, plus the two album lists that the catalogue
host serves for the lines whose albums are remote (albums_vdl_otg.json,
albums_kes_otg.json) into tools/catalog/remote/, so that every episode's album
exists somewhere.

Stored audio addresses are written in the legacy forms the app still has to
understand (mirror snapshots, old media and broadcaster hosts, plain-HTTP
bucket addresses, the Bible bucket layouts). Host names and prefixes come from
the deployment file, so the addresses always match the rewrite tables the app
is built with.

The output is deterministic: the same deployment file and Bible data give
byte-identical files.

Usage: make_sample_catalog.py [--deploy deploy/local.conf] [--bible-data DIR]
                              [--out app/assets] [--remote-out tools/catalog/remote]
"""

import argparse
import json
import os
import random
import sys

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Album id ranges that decide which episode asset an album lookup reads.
CRVN_ALBUM_IDS = range(401, 505)
KESOTG_ALBUM_IDS = range(9000, 9145)

# Album categories of the three Bible editions and the bookType of their episodes.
BIBLE_EDITIONS = {
    "verdell": {"category": 505, "bookType": 5, "albumBase": 5000, "songBase": 500000},
    "esv": {"category": 506, "bookType": 6, "albumBase": 6000, "songBase": 600000},
    "xiju": {"category": 508, "bookType": 8, "albumBase": 8000, "songBase": 800000},
}

DP_ARTIST_ID = 49
DP_ARTIST_NAME = "每日灵粮"
DP_CODE = "dp"

CN_DIGITS = "零一二三四五六七八九"


def cn_number(n):
    """Chinese numeral for 1..99 (enough for volume and month names)."""
    if n < 10:
        return CN_DIGITS[n]
    tens, ones = divmod(n, 10)
    text = ("" if tens == 1 else CN_DIGITS[tens]) + "十"
    return text + (CN_DIGITS[ones] if ones else "")


# Short passages of the Chinese Union Version (1919, public domain) for the
# episodes that carry a text page.
DEVOTION_TEXTS = [
    ("诗篇 23:1", "耶和华是我的牧者，我必不致缺乏。"),
    ("诗篇 46:1", "神是我们的避难所，是我们的力量，是我们在患难中随时的帮助。"),
    ("箴言 3:5", "你要专心仰赖耶和华，不可倚靠自己的聪明。"),
    ("以赛亚书 40:31", "但那等候耶和华的必从新得力。他们必如鹰展翅上腾；他们奔跑却不困倦，行走却不疲乏。"),
    ("马太福音 11:28", "凡劳苦担重担的人可以到我这里来，我就使你们得安息。"),
    ("约翰福音 14:27", "我留下平安给你们；我将我的平安赐给你们。"),
    ("罗马书 8:28", "我们晓得万事都互相效力，叫爱神的人得益处，就是按他旨意被召的人。"),
    ("腓立比书 4:6", "应当一无挂虑，只要凡事藉着祷告、祈求，和感谢，将你们所要的告诉神。"),
]


def text_page(index):
    ref, verse = DEVOTION_TEXTS[index % len(DEVOTION_TEXTS)]
    return f"<p>{verse}</p><p>（{ref}）</p>"


# --------------------------------------------------------------------------
# Inputs


def read_deployment(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, sep, value = line.partition("=")
            if not sep:
                raise SystemExit(f"make_sample_catalog: {path}: not a name=value line: {line!r}")
            values[name.strip()] = value.strip()
    return values


def read_books(bible_dir):
    books = []
    with open(os.path.join(bible_dir, "books.tsv"), encoding="utf-8") as f:
        for line in f:
            number, name, abbr, name_en, chapters = line.rstrip("\n").split("\t")
            books.append({"id": int(number), "name": name, "abbr": abbr, "nameEn": name_en, "chapters": int(chapters)})
    if len(books) != 66 or sum(b["chapters"] for b in books) != 1189:
        raise SystemExit("make_sample_catalog: books.tsv does not hold the 66 books with 1189 chapters")
    return books


class Hosts:
    """Address roles of the deployment, under the names the generator uses."""

    def __init__(self, conf):
        def need(name):
            if name not in conf:
                raise SystemExit(f"make_sample_catalog: deployment lacks {name}")
            return conf[name]

        self.verdell = need("verdell-bucket-host")
        self.broadcaster = need("broadcaster-bucket-host")
        self.daily = need("daily-audio-bucket-host")
        self.outside_bible = need("outside-bible-audio-host")
        self.xinyiben = need("xinyiben-bucket-host")
        self.auralis = need("auralis-bucket-host")
        self.legacy_verdell = need("legacy-verdell-media-host")
        self.legacy_corvin = need("legacy-corvin-audio-host")
        self.legacy_web = need("legacy-broadcaster-web-host")
        self.outside_radio = need("outside-radio-media-host")
        self.site = need("broadcaster-site-host")
        self.mirror_root = need("legacy-mirror-root")
        self.devotion_snapshot = need("mirror-devotion-snapshot")
        self.message_snapshot = need("mirror-message-snapshot")
        self.esv_snapshot = need("mirror-esv-snapshot")
        self.bible_snapshot = need("mirror-verdell-bible-snapshot")
        self.radio_prefix = need("mirror-radio-prefix")
        self.orbis_prefix = need("mirror-orbisalbum-prefix")
        self.album_prefix = need("mirror-album-prefix")
        self.kesotg_snapshot = need("mirror-kesotg-snapshot")
        self.dp2016 = need("broadcaster-dp-prefix-2016")
        self.dp2015 = need("broadcaster-dp-prefix-2015")
        self.remapped_prefix = need("broadcaster-remapped-prefix")
        self.merged_codes = [c for c in need("merged-codes").split(",") if c]
        self.remapped_code = need("remapped-code")
        if not self.radio_prefix.endswith("20"):
            raise SystemExit("make_sample_catalog: mirror-radio-prefix must end in 20")


# --------------------------------------------------------------------------
# Album categories


CATEGORIES = [
    # Corvin line: albums and episodes ship as assets.
    (401, "创世记查经", "从起初到约瑟，逐章查考创世记"),
    (402, "福音书导读", None),
    (403, "保罗书信", "罗马书到腓利门书的书信信息"),
    (404, "诗篇默想", None),
    (405, "基督生平", None),
    (406, "教会历史", "从使徒时代到近代宣教"),
    (407, "家庭婚姻", None),
    (408, "青年门训", None),
    (409, "祷告操练", None),
    (410, "属灵品格", None),
    (411, "旧约先知", None),
    (412, "启示录研读", None),
    (413, "见证分享", None),
    (414, "节期信息", "圣诞、受难节、复活节与感恩节"),
    # Bible editions.
    (505, "和合本圣经朗读", "汉语和合本，Verdell 版朗读，每卷一辑"),
    (506, "ESV英文圣经", "English Bible read aloud, one album per book"),
    (508, "戏剧化圣经", "多人配音的戏剧化圣经"),
    # Albums of other collections, shipped as an asset.
    (997, "有声书", None),
    (998, "古典诗歌", "历代圣诗与赞美诗"),
    (999, "见证访谈", None),
    # Audio devotions (Verdell line, remote album list).
    (1001, "晨祷", "每日清晨的祷告与默想"),
    (1002, "晚祷", None),
    (1003, "每日读经", None),
    (1004, "默想诗篇", None),
    (1005, "箴言智慧", None),
    (1006, "福音默想", None),
    (1007, "书信默想", None),
    (1008, "安静时刻", None),
    (1009, "感恩记录", None),
    # Elmond line (kesotg, remote album list).
    (3000, "圣经概览", "六十六卷书的整体脉络"),
    (3001, "旧约综览", None),
    (3002, "新约综览", None),
    (3003, "系统神学", None),
    (3004, "释经讲座", None),
    (3005, "护教学", None),
    (3006, "宣教与差传", None),
    (3007, "门徒训练", None),
    (3008, "讲台精选", None),
    # Verdell line (remote album list).
    (4000, "讲道信息", "主日讲道与专题信息"),
    (4001, "灵修默想", None),
    (4002, "诗歌赞美", None),
    # Brisa: children and families (Verdell line, remote album list).
    (5000, "儿童圣经故事", "给孩子讲的圣经故事"),
    (5001, "儿童诗歌", None),
    (5002, "圣经人物", None),
    (5003, "少年读经", None),
    (5004, "亲子时光", None),
    (5005, "品格小故事", None),
    (5006, "节日故事", None),
]


def make_categories():
    out = []
    for cid, name, desc in sorted(CATEGORIES):
        record = {"id": cid, "name": name}
        if desc:
            record["desc"] = desc
        record["image"] = f"cat/{cid}.png"
        out.append(record)
    return out


# --------------------------------------------------------------------------
# Album names per category

MONTHS = [f"{cn_number(m)}月" for m in range(1, 13)]

ALBUM_NAMES = {
    401: ["起初", "亚伯拉罕的信心", "以撒与雅各", "约瑟的故事"],
    402: ["马太福音导读", "马可福音导读", "路加福音导读", "约翰福音导读"],
    403: ["罗马书", "加拉太书", "以弗所书", "腓立比书", "歌罗西书"],
    404: ["诗篇卷一", "上行之诗", "赞美诗篇"],
    405: ["降生与童年", "加利利事工", "受难周", "复活与升天"],
    406: ["早期教会", "宗教改革", "近代宣教"],
    407: ["婚姻的盟约", "亲子教养", "家庭祭坛"],
    408: ["信仰根基", "青年与呼召", "属灵操练入门"],
    409: ["主祷文", "代祷的功课", "祷告的生活"],
    410: ["圣灵的果子", "谦卑与顺服", "忍耐与盼望"],
    411: ["以赛亚书", "耶利米书", "小先知书"],
    412: ["七教会书信", "宝座与羔羊", "新天新地"],
    413: ["生命见证", "职场见证", "病中见证"],
    414: ["圣诞信息", "受难节信息", "复活节信息", "感恩节信息"],
    997: ["天路历程", "效法基督", "忏悔录选读", "敬虔生活"],
    998: ["古典圣诗", "宗教改革圣诗", "福音诗歌"],
    999: ["信仰访谈", "宣教士访谈", "家庭访谈"],
    1001: ["晨祷 · " + m for m in MONTHS],
    1002: ["晚祷 · " + m for m in MONTHS],
    1003: ["每日读经 · " + m for m in MONTHS],
    1004: ["默想诗篇 · 卷" + cn_number(i) for i in range(1, 6)],
    1005: ["箴言 · 第" + cn_number(i) + "辑" for i in range(1, 5)],
    1006: ["马太福音默想", "马可福音默想", "路加福音默想", "约翰福音默想"],
    1007: ["罗马书默想", "哥林多书信默想", "监狱书信默想", "教牧书信默想"],
    1008: ["安静时刻 · 春", "安静时刻 · 夏", "安静时刻 · 秋", "安静时刻 · 冬"],
    1009: ["感恩记录 · 上", "感恩记录 · 下"],
    3003: ["圣经论", "神论", "基督论", "圣灵论", "人论", "罪论", "救恩论", "教会论", "末世论"],
    3005: ["信仰与理性", "神的存在", "复活的证据", "圣经的可靠", "苦难的问题", "科学与信仰"],
    3006: ["宣教的圣经基础", "宣教历史", "跨文化事奉", "本地宣教"],
    3007: ["跟随主", "读经的方法", "祷告的生活", "肢体生活", "传福音", "服事与恩赐"],
    3008: ["主日讲台", "特别聚会", "培灵会信息", "退修会信息"],
    4000: ["登山宝训", "以弗所书信息", "约翰福音讲道", "信心的功课", "恩典与真理", "复活的盼望"],
    4001: ["清晨灵修", "诗篇默想", "箴言每日读", "与主同行", "安静等候"],
    4002: ["古典圣诗", "颂赞诗歌", "敬拜短歌", "圣诞诗歌", "复活节诗歌"],
    5000: ["创造的故事", "挪亚方舟", "摩西的故事", "大卫的故事", "耶稣的比喻"],
    5001: ["儿童诗歌 · 第一辑", "儿童诗歌 · 第二辑", "睡前诗歌"],
    5002: ["旧约人物", "新约人物", "圣经中的女性"],
    5003: ["少年读经 · 福音书", "少年读经 · 使徒行传", "少年读经 · 箴言"],
    5004: ["亲子时光 · 上", "亲子时光 · 下"],
    5005: ["诚实", "勇敢", "分享", "感恩"],
    5006: ["圣诞节", "复活节", "感恩节"],
}


def album_name(category, index, books):
    """The index-th album name of a category; long lines repeat a list as volumes."""
    if category in (3000, 3001, 3002, 3004):
        # Elmond's survey and exposition series run book by book.
        start = {3000: 0, 3001: 0, 3002: 39, 3004: 16}[category]
        book = books[(start + index) % 66]["name"]
        suffix = {3000: "概览", 3001: "综览", 3002: "综览", 3004: "释经"}[category]
        return book + suffix
    names = ALBUM_NAMES[category]
    base = names[index % len(names)]
    volume = index // len(names)
    return base if volume == 0 else f"{base}（第{cn_number(volume + 1)}辑）"


# --------------------------------------------------------------------------
# Stored audio addresses, one generator per line and generation


def vdl_address(h, category, album_id, album_index, n):
    """A Verdell-line address; the generation depends on the category."""
    nn = f"{n:02d}"
    if category == 4000:
        # Sermons: message snapshot, old web host, today's bucket.
        kind = album_index % 3
        if kind == 0:
            return f"{h.message_snapshot}msg{album_id}/{album_id}-{nn}.mp3"
        if kind == 1:
            return f"http://{h.legacy_web}/Template/Shared/songs/audio/msg{album_id}_{nn}.mp3"
        return f"https://{h.verdell}/Message/msg{album_id}/{album_id}-{nn}.mp3"
    if category in (4001, 1001, 1002, 1003, 1004, 1005):
        # Devotions: the three old media-host folders and the devotion snapshot.
        day = f"{album_id % 100:02d}{n:02d}"
        kind = (album_index + n) % 4
        if kind == 0:
            return f"{h.devotion_snapshot}{album_id}/edzj{day}.mp3"
        if kind == 1:
            return f"http://{h.legacy_verdell}/dev/{album_id}/dev{day}.mp3"
        if kind == 2:
            return f"http://{h.legacy_verdell}/devotion/{album_id}/devotion{day}.mp3"
        return f"http://{h.legacy_verdell}/Devotion/{album_id}/Devotion {day}.mp3"
    if category == 4002:
        # Hymn collections: OrbisAlbum and album repositories, names with blanks.
        if album_index % 2 == 0:
            return f"{h.orbis_prefix}vol{album_index // 2 + 1}/Hymns {album_id}/{nn} Hymn.mp3"
        return f"{h.album_prefix}hymns{album_id}/170101/Praise {album_id}/{nn} Praise.mp3"
    if 5000 <= category <= 5006:
        # Children's line: partner radio downloads and the bucket itself.
        if (album_index + n) % 2 == 0:
            return f"http://{h.outside_radio}/downloads/others/brisa/{album_id}/story{nn}.mp3"
        return f"https://{h.verdell}/brisa/{album_id}/story {nn}.mp3"
    # Remaining devotion categories: plain bucket addresses.
    return f"https://{h.verdell}/devotion/{album_id}/{album_id}{nn}.mp3"


def other_address(h, category, album_id, album_index, n):
    nn = f"{n:02d}"
    if category == 997:
        return f"{h.album_prefix}books{album_id}/180501/Book {album_id}/chapter {nn}.mp3"
    if category == 998:
        return f"{h.orbis_prefix}classic/Classic Hymns {album_id}/{nn}.mp3"
    # Interviews come from the broadcaster: mm archive on the mirror, wlm on
    # the site and in the bucket.
    year = 16 + (album_index + n) % 4
    kind = n % 3
    if kind == 0:
        return f"{h.radio_prefix}{year}/mm20{year}/mm{year}{album_index + 1:02d}{n:02d}.mp3"
    if kind == 1:
        return f"https://{h.site}/wlm/20{year}/wlm{year}{album_index + 1:02d}{n:02d}.mp3"
    return f"http://{h.broadcaster}/wlm/20{year}/wlm{year}{album_index + 1:02d}{n:02d}.mp3"


def crvn_address(h, album_id, n):
    if album_id % 2 == 0:
        return f"http://{h.legacy_corvin}/crvn/{album_id}/crvn{album_id}_{n:02d}.mp3"
    return f"https://{h.verdell}/CRVN/crvn{album_id}_{n:02d}.mp3"


def kesotg_address(h, album_id, n):
    if album_id % 3 != 2:
        return f"{h.kesotg_snapshot}series{album_id}/{album_id}-{n:02d}.mp3"
    return f"https://{h.verdell}/kesotg/series{album_id}/{album_id}-{n:02d}.mp3"


def daily_file(code, year, month, day, ext=".mp3"):
    name = f"{code}{year % 100:02d}{month:02d}{day:02d}{ext}"
    # The app cuts the code and the date out of the last ten characters.
    assert len(name) >= 10 and len(ext) == 4, name
    return name


def dp_address(h, code, year, month, day):
    """One daily-programme address, the generation chosen by the year."""
    name = daily_file(code, year, month, day)
    if code == h.remapped_code and year < 2020:
        # Until 2020 the remapped programme lay in the broadcaster's own folder.
        return f"{h.remapped_prefix}/{name}"
    if year == 2015:
        return f"{h.dp2015}{name}"
    if year == 2016:
        return f"{h.dp2016}{name}"
    if year == 2017:
        return f"{h.radio_prefix}17/{code}/{name}"
    if year == 2018:
        return f"http://{h.daily}/{code}/{name}"
    if year == 2019:
        return f"https://{h.site}/audio/{code}/{name}"
    return f"https://{h.daily}/{name}"


# --------------------------------------------------------------------------
# Builders


def episode_title(album, n):
    return f"{album} · 第{cn_number(n)}讲" if n < 100 else f"{album} · {n}"


def make_album(aid, name, category, artist, sort, song_count, extra=None):
    record = {"albumCategoryId": category}
    if artist:
        record.update({"artistId": artist[0], "artistName": artist[1], "shortName": artist[2]})
    record.update({"id": aid, "name": name})
    if extra:
        record.update(extra)
    record.update({"sort": sort, "songCount": song_count})
    return record


def album_extras(index):
    """Exercise the rarely used keys on a few albums."""
    extra = {}
    if index % 11 == 3:
        extra["pdf"] = f"pdf/{index}.pdf"
    if index % 7 == 2:
        extra["stared"] = index % 2 == 0
    return extra


def line_albums(category_ids, ids, artist, count_of, names_of, hidden_every=0):
    """Spread album ids over categories in order; count_of(id) is the episode count."""
    albums = []
    per_category = {}
    for position, aid in enumerate(ids):
        category = category_ids[position * len(category_ids) // len(ids)]
        index = per_category.get(category, 0)
        per_category[category] = index + 1
        extra = album_extras(aid)
        if hidden_every and position % hidden_every == hidden_every - 1:
            # One in a while an album is taken off its category list; "false"
            # counts as taken off too.
            extra["hidden"] = (position // hidden_every) % 2 == 0
        # Files list albums newest first, so the sort number runs backwards.
        sort = 100 - index if category % 2 else index + 1
        albums.append(make_album(aid, names_of(category, index), category, artist, sort, count_of(aid), extra))
    return albums


def make_song(**fields):
    order = [
        "id", "path", "wx", "bookId", "chapterId", "bookType", "artistId", "artistName", "albumId", "albumName",
        "albumtitle", "title", "time", "size", "downUrl", "html", "textContent", "hasAlbumHtml", "hasArtistHtml",
    ]
    unknown = set(fields) - set(order)
    assert not unknown, unknown
    return {key: fields[key] for key in order if key in fields}


def album_episodes(albums, address, id_of, artist, rng, extras):
    songs = []
    for album_index, album in enumerate(albums):
        for n in range(1, album["songCount"] + 1):
            fields = {
                "id": id_of(album["id"], n),
                "path": address(album, album_index, n),
                "albumId": album["id"],
                "albumName": album["name"],
                "title": episode_title(album["name"], n),
            }
            if artist:
                fields.update({"artistId": artist[0], "artistName": artist[1]})
            elif "artistId" in album:
                fields.update({"artistId": album["artistId"], "artistName": album["artistName"]})
            fields.update(extras(album, album_index, n, rng))
            songs.append(make_song(**fields))
    return songs


def size_text(rng):
    return f"{rng.randint(30, 140) / 10:.1f}M"


def day_of_year(year, index):
    # Episodes on Mondays: a fixed walk through the calendar without datetime
    # arithmetic that could depend on the machine.
    days_in_month = [31, 29 if year % 4 == 0 else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    day = 1 + index * 7
    month = 1
    while day > days_in_month[month - 1]:
        day -= days_in_month[month - 1]
        month += 1
    return month, day


# --------------------------------------------------------------------------


def build(hosts, books):
    rng = random.Random(20240315)
    out = {"albumCategory.json": make_categories()}

    def count_between(low, high):
        return lambda aid: low + (aid * 7 + 3) % (high - low + 1)

    # ---- Verdell line (albums remote, episodes in vdl_otg_songs.json)
    vdl_artist = (20, "Verdell", "vdl")
    brisa_artist = (50, "Brisa", "brisa")
    vdl_categories = [4000, 4001, 4002] + list(range(1001, 1010))
    vdl_ids = list(range(101, 101 + sum(len(ALBUM_NAMES[c]) for c in vdl_categories)))
    # Lay out the albums so every category gets exactly its list of names.
    vdl_albums = []
    next_id = iter(vdl_ids)
    for category in vdl_categories:
        for index in range(len(ALBUM_NAMES[category])):
            aid = next(next_id)
            extra = album_extras(aid)
            if aid % 17 == 0:
                extra["hidden"] = aid % 2 == 0
            songs = 12 if category in (1001, 1002, 1003) else count_between(3, 9)(aid)
            vdl_albums.append(
                make_album(aid, album_name(category, index, books), category, vdl_artist, index + 1, songs, extra)
            )
    brisa_ids = range(301, 301 + sum(len(ALBUM_NAMES[c]) for c in range(5000, 5007)))
    next_id = iter(brisa_ids)
    for category in range(5000, 5007):
        for index in range(len(ALBUM_NAMES[category])):
            aid = next(next_id)
            vdl_albums.append(
                make_album(
                    aid, album_name(category, index, books), category, brisa_artist,
                    len(ALBUM_NAMES[category]) - index, count_between(4, 8)(aid), album_extras(aid),
                )
            )
    assert max(a["id"] for a in vdl_albums) < CRVN_ALBUM_IDS.start

    # ---- Other collections (asset albums, episodes also in vdl_otg_songs.json)
    other_albums = []
    aid = 7001
    for category in (997, 998, 999):
        for index, name in enumerate(ALBUM_NAMES[category]):
            extra = album_extras(aid)
            other_albums.append(make_album(aid, name, category, None, index + 1, count_between(4, 10)(aid), extra))
            aid += 1
    other_albums[1]["hidden"] = True  # withdrawn recording, kept for old links
    out["albums_other.json"] = other_albums

    def vdl_extras(album, album_index, n, rng):
        extra = {}
        category = album["albumCategoryId"]
        if category in (4001, 1001, 1002, 1003, 1004, 1008) and n % 3 == 1:
            extra["textContent"] = text_page(album["id"] + n)
        if category == 4000 and n == 1:
            extra["html"] = f"{album['id']}/{album['id']}{n:02d}.html"
        if category == 4000 and n % 4 == 2:
            extra["hasAlbumHtml"] = True
        if category == 1009 and n <= 2:
            # Kept only as voice messages of the public account.
            extra["wx"] = f"MzA{album['id']}{n:02d}Vx"
        if (album["id"] + n) % 5 == 0:
            extra["size"] = size_text(rng)
        extra["time"] = f"20{17 + album['id'] % 4}-{1 + album['id'] % 12:02d}-{min(n, 28):02d}"
        return extra

    vdl_songs = album_episodes(
        vdl_albums,
        lambda album, i, n: vdl_address(hosts, album["albumCategoryId"], album["id"], i, n),
        lambda aid, n: aid * 100 + n,
        None,
        rng,
        vdl_extras,
    )

    def other_extras(album, album_index, n, rng):
        extra = {"time": f"2018-{1 + album_index % 12:02d}-{n:02d}"}
        if album["albumCategoryId"] == 997 and n == 1:
            extra["downUrl"] = f"https://{hosts.verdell}/downloads/books{album['id']}.zip"
        if album["albumCategoryId"] == 999 and n % 2 == 0:
            extra["hasAlbumHtml"] = True
        return extra

    vdl_songs += album_episodes(
        other_albums,
        lambda album, i, n: other_address(hosts, album["albumCategoryId"], album["id"], i, n),
        lambda aid, n: aid * 100 + n,
        None,
        rng,
        other_extras,
    )
    out["vdl_otg_songs.json"] = vdl_songs

    # ---- Corvin line (albums and episodes as assets)
    crvn_artist = (30, "Corvin", "crvn")
    crvn_albums = line_albums(
        list(range(401, 415)),
        list(CRVN_ALBUM_IDS),
        crvn_artist,
        count_between(3, 8),
        lambda c, i: album_name(c, i, books),
        hidden_every=13,
    )
    out["albums_crvn.json"] = crvn_albums

    def crvn_extras(album, album_index, n, rng):
        extra = {"time": f"20{15 + album['id'] % 5}-{1 + n % 12:02d}-{1 + album['id'] % 28:02d}"}
        if n % 3 == 0:
            extra["hasAlbumHtml"] = True
        if album["id"] % 9 == 0 and n == 1:
            extra["downUrl"] = f"https://{hosts.verdell}/CRVN/download/crvn{album['id']}.zip"
            extra["size"] = size_text(rng)
        if album["id"] % 10 == 4 and n == 2:
            extra["textContent"] = text_page(album["id"])
        return extra

    out["crvn_songs.json"] = album_episodes(
        crvn_albums,
        lambda album, i, n: crvn_address(hosts, album["id"], n),
        lambda aid, n: aid * 100 + n,
        crvn_artist,
        rng,
        crvn_extras,
    )

    # ---- Elmond line (kesotg: albums remote, episodes as asset)
    kes_artist = (40, "Elmond", "kesotg")

    def kes_count(aid):
        return 12 if aid == 9050 else count_between(2, 6)(aid)

    kes_albums = line_albums(
        list(range(3000, 3009)),
        list(KESOTG_ALBUM_IDS),
        kes_artist,
        kes_count,
        lambda c, i: album_name(c, i, books),
        hidden_every=29,
    )

    def kes_extras(album, album_index, n, rng):
        extra = {"time": f"2018-07-{1 + (album['id'] + n) % 28:02d}"}
        if album["id"] == 9050:
            extra["albumtitle"] = album["name"]
        return extra

    out["kes_otg_songs.json"] = album_episodes(
        kes_albums,
        lambda album, i, n: kesotg_address(hosts, album["id"], n),
        lambda aid, n: aid * 100 + n,
        kes_artist,
        rng,
        kes_extras,
    )

    # ---- The daily programme whose episodes ship as an asset
    dp_songs = []
    number = 0
    for year in range(2015, 2022):
        for week in range(52):
            month, day = day_of_year(year, week)
            code = DP_CODE
            # A few weeks went out under family and remapped codes.
            if week % 13 == 5:
                code = hosts.merged_codes[(year + week) % len(hosts.merged_codes)]
            elif week % 17 == 9:
                code = hosts.remapped_code
            number += 1
            fields = {
                "id": 4900000 + number,
                "path": dp_address(hosts, code, year, month, day),
                "artistId": DP_ARTIST_ID,
                "artistName": DP_ARTIST_NAME,
                "title": f"{DP_ARTIST_NAME} · {year}年{month}月{day}日",
                "time": f"{year}-{month:02d}-{day:02d}",
            }
            if code == DP_CODE and week % 4 == 0:
                fields["hasArtistHtml"] = True
            if week % 10 == 3:
                fields["textContent"] = text_page(number)
            if week % 6 == 1:
                fields["size"] = size_text(rng)
            if week % 26 == 7:
                fields["downUrl"] = f"https://{hosts.daily}/{daily_file(code, year, month, day)}"
            if year == 2019 and week in (20, 21):
                # Weeks that only reached listeners as voice messages.
                fields["wx"] = f"MzD{year}{week:02d}Vx"
            dp_songs.append(make_song(**fields))
    out["dp_all_songs.json"] = dp_songs

    # ---- Bible editions
    for edition, spec in BIBLE_EDITIONS.items():
        albums, songs = bible_edition(hosts, books, edition, spec)
        out[f"bible_{edition}_albums.json"] = albums
        out[f"bible_{edition}_songs.json"] = songs

    remote = {"albums_vdl_otg.json": vdl_albums, "albums_kes_otg.json": kes_albums}
    return out, remote


BIBLE_ARTISTS = {
    "verdell": (505, "和合本圣经 · Verdell", "bibleVdl"),
    "esv": (506, "ESV English Bible", "bibleEsv"),
    "xiju": (508, "戏剧化圣经", "bibleXiju"),
}


def bible_address(h, edition, book, chapter):
    b = book["id"]
    testament = "1 Old Testament" if b <= 39 else "2 New Testament"
    if edition == "verdell":
        # Three generations of the first Bible recording.
        kind = b % 3
        if kind == 1:
            return f"{h.bible_snapshot}{testament}/{b:02d}/{chapter:03d}.mp3"
        if kind == 2:
            return f"https://{h.verdell}/{testament}/{b:02d}/{chapter:03d}.mp3"
        return f"https://{h.verdell}/2/{testament}/{b:02d}/{chapter:03d}.mp3"
    if edition == "esv":
        folder = f"{b:02d} {book['nameEn']}"
        if b <= 39:
            return f"{h.esv_snapshot}esv_audio/{folder}/{chapter:02d}.mp3"
        return f"https://{h.verdell}/bible/esv_audio/{folder}/{chapter:02d}.mp3"
    # Dramatised edition: two buckets, and a few books from a partner host.
    if b in (8, 32, 57):
        return f"https://{h.outside_bible}/drama/{b:02d}/{b:02d}_{chapter:03d}.mp3"
    if b <= 39:
        return f"https://{h.xinyiben}/XinYiBen/{b:02d}/{b:02d}_{chapter:03d}.mp3"
    return f"https://{h.auralis}/Auralis/{b:02d}/{b:02d}_{chapter:03d}.mp3"


def bible_edition(hosts, books, edition, spec):
    artist = BIBLE_ARTISTS[edition]
    albums, songs = [], []
    for book in books:
        aid = spec["albumBase"] + book["id"]
        name = book["nameEn"] if edition == "esv" else book["name"]
        extra = {}
        if edition == "verdell" and book["id"] in (1, 19, 40, 45):
            extra["pdf"] = f"pdf/bible/{book['id']:02d}.pdf"
        if book["id"] in (19, 43):
            extra["stared"] = True
        if edition == "esv" and book["id"] == 31:
            extra["hidden"] = False
        albums.append(make_album(aid, name, spec["category"], artist, book["id"], book["chapters"], extra))
        for chapter in range(1, book["chapters"] + 1):
            if edition == "esv":
                title = f"{book['nameEn']} {chapter}"
            else:
                title = f"{book['name']} 第{chapter}章"
            songs.append(
                make_song(
                    id=spec["songBase"] + book["id"] * 1000 + chapter,
                    path=bible_address(hosts, edition, book, chapter),
                    bookId=book["id"],
                    chapterId=chapter,
                    bookType=spec["bookType"],
                    artistId=artist[0],
                    artistName=artist[1],
                    albumId=aid,
                    albumName=name,
                    title=title,
                )
            )
    return albums, songs


# --------------------------------------------------------------------------


def check(out, remote):
    """Cross-references that the app relies on; a failure stops the build."""
    categories = {c["id"] for c in out["albumCategory.json"]}
    lines = {
        "vdl_otg_songs.json": remote["albums_vdl_otg.json"] + out["albums_other.json"],
        "crvn_songs.json": out["albums_crvn.json"],
        "kes_otg_songs.json": remote["albums_kes_otg.json"],
    }
    for edition in BIBLE_EDITIONS:
        lines[f"bible_{edition}_songs.json"] = out[f"bible_{edition}_albums.json"]
    all_albums = [a for albums in lines.values() for a in albums]
    for album in all_albums:
        assert album["albumCategoryId"] in categories, album
    for songs_file, albums in lines.items():
        by_id = {a["id"]: a for a in albums}
        songs = out[songs_file]
        assert len({s["id"] for s in songs}) == len(songs), f"{songs_file}: duplicate episode ids"
        for album in albums:
            have = sum(1 for s in songs if s.get("albumId") == album["id"])
            assert have == album["songCount"], (songs_file, album["id"], have)
        for song in songs:
            assert song["albumId"] in by_id, (songs_file, song["id"])
    for song in out["crvn_songs.json"]:
        assert song["albumId"] in CRVN_ALBUM_IDS
    for song in out["kes_otg_songs.json"]:
        assert song["albumId"] in KESOTG_ALBUM_IDS
    for song in out["vdl_otg_songs.json"]:
        assert song["albumId"] not in CRVN_ALBUM_IDS and song["albumId"] not in KESOTG_ALBUM_IDS
    bible_album_ids = [a["id"] for e in BIBLE_EDITIONS for a in out[f"bible_{e}_albums.json"]]
    assert len(set(bible_album_ids)) == len(bible_album_ids) == 3 * 66
    for edition in BIBLE_EDITIONS:
        assert len(out[f"bible_{edition}_songs.json"]) == 1189


def dump(records):
    return json.dumps(records, ensure_ascii=False, separators=(",", ":")) + "\n"


def write(directory, files):
    os.makedirs(directory, exist_ok=True)
    for name, records in files.items():
        path = os.path.join(directory, name)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="\n") as f:
            f.write(dump(records))
        os.replace(tmp, path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--deploy", default=os.path.join(REPO_ROOT, "deploy", "local.conf"))
    parser.add_argument("--bible-data", default=os.path.join(REPO_ROOT, "..", "shared", "data", "bible"))
    parser.add_argument("--out", default=os.path.join(REPO_ROOT, "app", "assets"))
    parser.add_argument("--remote-out", default=os.path.join(REPO_ROOT, "tools", "catalog", "remote"))
    args = parser.parse_args(argv)

    hosts = Hosts(read_deployment(args.deploy))
    books = read_books(os.path.normpath(args.bible_data))
    out, remote = build(hosts, books)
    check(out, remote)
    write(args.out, out)
    write(args.remote_out, remote)
    for name, records in sorted({**out, **remote}.items()):
        print(f"{len(records):6d}  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
