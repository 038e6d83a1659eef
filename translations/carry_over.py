#!/usr/bin/env python3
"""The .ts files after lupdate has read the sources into them.

carry_over.py FILE...          A text that lupdate found new (unfinished) takes the translation of the same text
                               (and the same comment and plural form) from any other class of the file, also one
                               whose text is gone: lupdate matches texts within their class only, so a text that
                               moved to another class would lose its translation. The file is rewritten in place;
                               lconvert then drops what is gone (see CMakeLists.txt).
carry_over.py --check FILE...  Lists the texts without a translation; exits 1 when there is one.
"""
import sys
import xml.etree.ElementTree as ET


def key(message):
    return (message.findtext("source"), message.findtext("comment") or "", message.get("numerus") == "yes")


def finished(translation):
    # No type: translated; "vanished": translated, but the text is gone from the sources.
    return translation is not None and translation.get("type") in (None, "vanished")


def messages(tree):
    for context in tree.getroot().iter("context"):
        for message in context.iter("message"):
            yield context.findtext("name"), message


def carry_over(path):
    tree = ET.parse(path)
    known = {}
    for _, message in messages(tree):
        translation = message.find("translation")
        if finished(translation) and (translation.text or len(translation)):
            known.setdefault(key(message), translation)
    carried = 0
    for _, message in messages(tree):
        translation = message.find("translation")
        if translation is None or translation.get("type") != "unfinished":
            continue
        source = known.get(key(message))
        if source is None:
            continue
        translation.text = source.text
        for child in list(translation):
            translation.remove(child)
        for child in source:
            copy = ET.SubElement(translation, child.tag, child.attrib)
            copy.text = child.text
        del translation.attrib["type"]
        carried += 1
    tree.write(path, encoding="utf-8", xml_declaration=True)
    print(f"{path}: {carried} translations carried over to moved texts")


def check(path):
    untranslated = [
        (context, message.findtext("source"))
        for context, message in messages(ET.parse(path))
        if message.find("translation") is not None and message.find("translation").get("type") == "unfinished"
    ]
    for context, source in untranslated:
        print(f"{path}: no translation in {context}: {source!r}")
    return not untranslated


def main(args):
    if args[:1] == ["--check"]:
        return 0 if all([check(path) for path in args[1:]]) else 1
    for path in args:
        carry_over(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
