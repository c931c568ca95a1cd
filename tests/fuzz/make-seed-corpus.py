#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus (corpus/) from the parameter table: state
blobs the restore takes, odd ones it takes, and broken ones it refuses. The
files are kept in the repository; run this again after the table changes."""
import os
import random
import struct

from parameter_table import rows

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

declaration = '<?xml version="1.0" encoding="UTF-8"?> '


def blob(text, length=None, encoding="utf-8"):
    data = text.encode(encoding)
    return struct.pack("<4si", b"VC2!", len(data) if length is None else length) + data + b"\0"


def tree(params, root="PARAMETERS"):
    return declaration + "<%s>%s</%s>" % (root, params, root)


def param(pid, value=None):
    return '<PARAM id="%s"/>' % pid if value is None else '<PARAM id="%s" value="%s"/>' % (pid, value)


def g(v):
    return ("%.6f" % v).rstrip("0").rstrip(".")


defaults = "".join(param(r[0], g(float(r[5]))) for r in rows)
middles = "".join(param(r[0], g((float(r[1]) + float(r[2])) / 2)) for r in rows)
whole = blob(tree(defaults))
rng = random.Random(1)

seeds = {
    "valid-defaults": whole,
    "valid-middle-values": blob(tree(middles)),
    "valid-subset": blob(tree(param("midVol", "-6") + param("mix", "50") + param("rightFlip", "1"))),
    "valid-empty-root": blob(declaration + "<PARAMETERS/>"),
    "valid-without-values": blob(tree(param("leftPan") + param("midFilterQ2"))),
    "valid-lowercase-root": blob(tree(param("output", "-3"), "parameters")),
    "valid-no-declaration": blob("<PARAMETERS>%s</PARAMETERS>" % param("input", "4")),
    "odd-out-of-range": blob(tree(param("mix", "1000") + param("width", "-5") + param("midFilterFreq1", "1e30"))),
    "odd-between-steps": blob(tree(param("midDistColor", "2.4") + param("midPhase", "0.7") + param("midVol", "1.234"))),
    "odd-not-numbers": blob(tree(param("midVol", "loud") + param("mix", "nan") + param("midPan", "inf")
                                 + param("rightPan", "-inf") + param("leftFilterFreq1", ""))),
    "odd-unknown-and-nested": blob(tree(param("volume", "3") + '<KNOB id="midVol" value="3"/>'
                                        + '<PARAM id="leftVol" value="5" x="y"><PARAM id="rightVol" value="5"/></PARAM>')),
    "odd-duplicates": blob(tree(param("sync", "0") + param("sync", "1"))),
    "odd-base64-value": blob(tree('<PARAM id="mix" base64:value="2.AAAA"/>')),
    # Without a '.' a "base64:" value is text, saved with references.
    "odd-text-named-like-a-block": blob(tree('<PARAM id="mix" value="5" base64:note="2>AAAA" base64:x="&#233;"/>')),
    "odd-length-beyond-whole-text": blob(tree(param("width", "33")), 100000),
    "odd-vst3-component-state": whole + b"\0" * 8 + b"JUCEPrivateData",
    "refused-empty": b"",
    "refused-header-only": whole[:8],
    "refused-wrong-magic": b"VC3!" + whole[4:],
    "refused-length-zero": whole[:4] + struct.pack("<i", 0) + whole[8:],
    "refused-length-negative": whole[:4] + struct.pack("<i", -1) + whole[8:],
    "refused-data-cut-off": whole[: len(whole) // 2],
    "refused-cut-last-tag": whole[:4] + struct.pack("<i", len(whole) - 10) + whole[8:],
    "refused-other-root": blob(tree(param("mix", "1"), "PARAMETERSX")),
    "refused-not-xml": blob("PARAMETERS mix=1"),
    "refused-random": bytes(rng.randrange(256) for _ in range(300)),
    # The parser recurses once per level: deep enough to overflow its stack
    # without the nesting bound, and within the fuzzer's -max_len.
    "refused-deep-nesting": blob(tree(param("width", "20") + "<a>" * 30000 + "</a>" * 30000)),
    "refused-deep-nesting-in-a-reference": blob(tree("&" + "<a>" * 30000 + ";")),
    # An instruction then text inside an element sends the parser round for ever.
    "refused-instruction-loop": blob(tree("<?x?>a")),
    "refused-instruction-loop-after-param": blob(tree(param("width", "20") + "<?pi?>x")),
    # Each '&' without a ';' makes the parser read the rest of the text.
    "refused-stray-ampersands": blob(tree("&" * 50000)),
    "refused-block-negative-size": blob(tree('<PARAM id="mix" base64:value="-5."/>')),
    "refused-many-names": blob(tree('<PARAM id="mix" value="1"%s/>' % "".join(' n%d=""' % i for i in range(5000)))),
    "odd-markup-in-text": blob(declaration + '<!-- <a> --><PARAMETERS><PARAM <!-- c --> id="midVol" value="-6" note="<a>&amp;&#60;"/>'
                               '<![CDATA[<a><?x?>]]>text &amp; more</PARAMETERS><?x?>after'),
    "refused-not-utf8": blob('<?x' + '\xff' * 120 + 'ml version="1.0" encoding="UTF-8"?> <PARAMETERS>'
                             + param("width", "33") + '</PARAMETER\xc0S>', None, "latin-1"),
}

# Names outside ASCII: multi-byte UTF-8 the reader takes, bytes that are not
# UTF-8, and spaces outside ASCII (U+00A0, U+3000) that XML does not count as
# white space, in element and attribute names alike.
utf8 = {
    "valid-names-multibyte": tree(param("mix", "5") + '<\u00e9l\u00e9ment \u00e9="1" \u65e5="\u65e5\u672c"/><\u65e5/>'),
    "valid-names-multibyte-on-param": tree('<PARAM id="midVol" value="-6" \u00e9="\u00e9"/>'),
    "refused-name-nbsp": tree('<PARAM\u00a0id="mix" value="5"/>'),
    "refused-name-ideographic-space": tree('<PARAM id="mix"\u3000value="5"/>'),
    "refused-attribute-name-nbsp": tree('<PARAM id="mix" value="5" a\u00a0b="1"/>'),
    "refused-attribute-name-ideographic-space": tree('<PARAM id="mix" value="5" a\u3000b="1"/>'),
}
for name, text in utf8.items():
    seeds[name] = blob(text)
for name, raw in {
    "refused-element-name-not-utf8": b'<PARAMETERS><PARAM\xff id="mix" value="5"/></PARAMETERS>',
    "refused-attribute-name-not-utf8": b'<PARAMETERS><PARAM id="mix" value="5" n\xc0\xaf="1"/></PARAMETERS>',
    "refused-root-name-not-utf8": b'<PARAMETERS\xe9/>',
}.items():
    text = declaration.encode() + raw
    seeds[name] = struct.pack("<4si", b"VC2!", len(text)) + text + b"\0"

# References in every attribute, well-formed and not: outside Unicode, empty,
# an undefined entity, a sign, the last code point, an escaped ampersand.
references = ["&#x40000000;", "&#;", "&x;", "&#45;", "&#x10FFFF;", "&amp;", "&#46;", "&#59;", "&#48;"]
for i, ref in enumerate(references):
    seeds["reference-%d-in-id" % i] = blob(tree('<PARAM id="mi%sx" value="5"/>' % ref))
    seeds["reference-%d-in-value" % i] = blob(tree('<PARAM id="mix" value="%s5"/>' % ref))
    seeds["reference-%d-in-other" % i] = blob(tree('<PARAM id="mix" value="5" note="%s"/>' % ref))
    seeds["reference-%d-in-block" % i] = blob(tree('<PARAM id="mix" base64:value="%sAAAA"/>' % ref))
seeds["valid-references-everywhere"] = blob(tree('<PARAM id="&#109;&#x69;x" value="&#45;&#x32;&#48;&#46;5"/>'))

# Numbers whose exponents no double holds, and words for not-a-number.
numbers = ["1e9999999999", "1e4294967297", "-1e400", "1e-9999999999", "-0", "nan", "-nan", "inf", "-inf",
           "INF", "NaN(1)", "1e", "0x1p4", ".5", "5.", "+.e5", "00000000000000000000000000001e-20",
           "1" + "0" * 400, "0." + "0" * 400 + "1"]
seeds["odd-huge-exponents"] = blob(tree("".join(param(rows[i][0], v) for i, v in enumerate(numbers))))
for i, v in enumerate(numbers):
    seeds["odd-number-%d" % i] = blob(tree(param("midFilterFreq1", v)))

# Block sizes: negative, beyond any data, a size whose '.' a reference makes,
# a size larger than its data carries, nothing after the '.'.
blocks = ["-1&#x40000000;", "2147483647&#x40000000;", "3.AAAA", "-5.", "2147483647.AAAA", "1&#46;AAAA",
          "&#51;.AAAA", "999999999.AAAA", "9999999999.AAAA", "0.", "3.AAAA=", "1.A", "4.AAAAAA"]
for i, v in enumerate(blocks):
    seeds["block-size-%d" % i] = blob(tree('<PARAM id="mix" base64:value="%s"/>' % v))
    seeds["block-size-%d-other" % i] = blob(tree('<PARAM id="mix" value="5" base64:note="%s"/>' % v))

# An empty block beside a value between steps: two saves then differ in that
# value, and the fuzzer compares the rest of them, the empty block included.
seeds["odd-empty-block-between-steps"] = blob(tree('<PARAM id="midPhase" value="0.7" base64:note="0."/>'
                                                   + param("midVol", "1.234")))

# Values whose building from references once took time with the square of
# their length.
seeds["odd-many-references-in-a-value"] = blob(tree('<PARAM id="mix" value="5" note="%s"/>' % ("&#59;" * 20000)))
seeds["odd-many-references-in-text"] = blob(tree(param("mix", "5") + "&amp;" * 20000))
seeds["odd-many-references-in-a-block"] = blob(tree('<PARAM id="mix" base64:note="4.%s"/>' % ("&#65;" * 20000)))

# Document types and instructions.
seeds["refused-doctype"] = blob('<!DOCTYPE PARAMETERS><PARAMETERS>%s</PARAMETERS>' % param("mix", "5"))
seeds["refused-doctype-entity"] = blob('<!DOCTYPE PARAMETERS [<!ENTITY v "5">]><PARAMETERS><PARAM id="mix" value="&v;"/></PARAMETERS>')
seeds["refused-doctype-laughs"] = blob('<!DOCTYPE PARAMETERS [<!ENTITY a "aaaaaaaaaa">'
                                       + "".join('<!ENTITY %s "%s">' % (chr(98 + i), ("&%s;" % chr(97 + i)) * 10) for i in range(8))
                                       + ']><PARAMETERS><PARAM id="mix" value="5" note="&i;"/></PARAMETERS>')
seeds["valid-instructions"] = blob(declaration + '<?before x?><PARAMETERS><?in y?>%s<?in?></PARAMETERS><?after?>' % param("mix", "5"))
seeds["refused-instruction-named-xml"] = blob(tree('<?xml version="1.0"?>' + param("mix", "5")))

# Depth, counted in elements with the root as the first level: a text node
# at the deepest level allowed is no level of its own.
seeds["valid-text-at-depth-16"] = blob(tree(param("mix", "5") + "<a>" * 15 + "x" + "</a>" * 15))
seeds["valid-depth-16"] = blob(tree(param("mix", "5") + "<a>" * 15 + "</a>" * 15))
seeds["refused-depth-17"] = blob(tree(param("mix", "5") + "<a>" * 16 + "</a>" * 16))

# Attributes and names at their limits.
seeds["valid-256-attributes"] = blob(tree('<PARAM id="mix" value="5"%s/>' % "".join(' n%d=""' % i for i in range(254))))
seeds["refused-257-attributes"] = blob(tree('<PARAM id="mix" value="5"%s/>' % "".join(' n%d=""' % i for i in range(255))))
# PARAMETERS, PARAM, id, value and 4092 more: the save needs no name the blob lacks.
seeds["valid-4096-names"] = blob(tree(param("mix", "5") + "".join(
    "<e%d %s/>" % (k, "".join(' n%d=""' % (k * 200 + i) for i in range(200))) for k in range(20))
    .replace("<e19 ", "<e19 " + "".join(' m%d=""' % i for i in range(72)))))

# Seeds written by hand (inputs a long fuzzing run found, and the regression-*
# reproducers of faults it found in the restore) stay as they are.
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name + ".blob"), "wb") as f:
        f.write(data)
print("wrote %d seeds to %s" % (len(seeds), out))
